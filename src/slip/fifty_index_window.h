#pragma once
// TF50ON, the 50-sound index panel (caption "50音"): kana buttons that move the customer list
// to the first customer of that reading, search boxes for the customer list, and, while the
// slip window is shown, search boxes that call a stored slip into it. Closing only hides it.
// Queries go through the panel's own gateway; its messages carry no caller tag.
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "controls/aligned_edits.h"
#include "store/gateway.h"

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class StringGrid;
class TFKOKYAKU;

class TF50ON : public QWidget {
    Q_OBJECT
public:
    // What the panel asks of other windows. Every member may stay empty.
    struct Links {
        // The customer list made ready: created and shown when missing, shown when hidden.
        std::function<TFKOKYAKU*()> customerList;
        std::function<bool()> slipWindowVisible;
        // Outer rectangle of the slip window.
        std::function<QRect()> slipWindowGeometry;
        // Text of the slip window's number box.
        std::function<QString()> shownSlipNumber;
        // Calls a stored slip into the slip window (its change check first); false when the
        // user stayed on the shown slip or the slip could not be read.
        std::function<bool(qint64 number)> callUpSlip;
    };

    TF50ON(store::Database* db, Links links, QWidget* parent = nullptr);
    ~TF50ON() override;

    Links links;
    store::SqlGateway gw;
    // The work area the panel keeps inside; tests may replace it.
    static std::function<QRect()> workArea;

    // ---- controls -------------------------------------------------------------------------------
    QScrollArea* scroller = nullptr;
    QFrame* P1 = nullptr;
    QList<QToolButton*> kanaButtons;  // the 44 kana buttons in table order
    QToolButton* SpeedButton99 = nullptr;  // close
    TLeftEdit* Edit5 = nullptr;            // name
    TLeftEdit* Edit6 = nullptr;            // address
    TLeftEdit* Edit7 = nullptr;            // telephone
    TCenterEdit* CenterEdit1 = nullptr;    // customer code
    QToolButton* SpeedButton105 = nullptr;  // 次 of Edit5
    QToolButton* SpeedButton106 = nullptr;  // 次 of Edit6
    QToolButton* SpeedButton107 = nullptr;  // 次 of Edit7
    TLeftEdit* Edit4 = nullptr;             // slip customer name
    QToolButton* SpeedButton104 = nullptr;  // 次 of Edit4
    TCenterEdit* S_BAN = nullptr;           // slip number
    QToolButton* SpeedButton33 = nullptr;   // 旧
    QToolButton* kanaButton(const QString& caption) const;

    static constexpr QRgb kPanelColour = 0xFFFFFFD7;  // RGB(255, 255, 215)

    // ---- operations and handlers -------------------------------------------------------------
    void AIUEO(const QString& key);
    void FormActivate();
    void SpeedButton39Click(QToolButton* button);  // every kana button
    void SpeedButton99Click() { hide(); }
    void Edit5KeyDown(int& key) { listSearchKey(key, Edit5, 2); }
    void Edit6KeyDown(int& key) { listSearchKey(key, Edit6, 5); }
    void Edit7KeyDown(int& key) { listSearchKey(key, Edit7, 7); }
    void CenterEdit1KeyDown(int& key);
    void SpeedButton105Click() { listSearchNext(Edit5, 2); }
    void SpeedButton106Click() { listSearchNext(Edit6, 5); }
    void SpeedButton107Click() { listSearchNext(Edit7, 7); }
    void SpeedButton105MouseUp() { listSearchPrevious(Edit5, 2); }  // right button
    void SpeedButton106MouseUp() { listSearchPrevious(Edit6, 5); }
    void SpeedButton107MouseUp() { listSearchPrevious(Edit7, 7); }
    void Edit4KeyDown(int& key);
    void SpeedButton104Click();
    void SpeedButton104MouseUp();  // right button
    void S_BANKeyDown(int& key);
    void SpeedButton33Click();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildPanel();
    TFKOKYAKU* readyList();
    void listSearchKey(int& key, TAlignedEdit* box, int col);
    void listSearchNext(TAlignedEdit* box, int col);
    void listSearchPrevious(TAlignedEdit* box, int col);
    bool slipShown() const;
    void loadFound(const std::optional<qint64>& number);
    void setBoxColour(QWidget* box, const QColor& c);
    QRect area() const;

    bool firstActivation_ = true;
};

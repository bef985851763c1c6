#pragma once
// TSetHanyou, the settings window "各種設定": every print setting of PRINT.ixi on six tabs,
// the five named setting sets, the register command, the fiscal-year start, the database
// reset and restore. Its file logic lives in SettingsSession and dbadmin; the window holds
// the controls and turns clicks into those calls.
#include <QDialog>
#include <QHash>
#include <QRect>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "admin/database_admin.h"
#include "admin/settings_session.h"

class ClassNameEditor;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace store {
class Database;
}

// The platform's colour dialog on a 0x00BBGGRR colour; nullopt on Cancel. The windows of this
// folder start their colour pickers with it.
std::optional<int> colourDialog(int initial);

class TSetHanyou : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        store::Database* db = nullptr;
        QString settingsFolder;  // with trailing slash
        QString dbPath;          // CALL_DB_PATH
        QRect slipWindow;        // the slip window's position and size
        QRect workArea;          // empty: the screen's
        printset::SlipWindowLinks slip;
        std::function<qint64()> CALL_KAISI_DATE;  // 0: no fiscal-year start
        std::function<bool()> KAISI_NG;
        std::function<void(qint64 day)> fiscalRegistered;
        std::function<bool()> closeDatabase;  // Q_DB_NIL
        std::function<void()> terminate;      // the program ends at once
        std::function<bool(const QUrl&)> openUrl;
        QUrl website;
    };
    explicit TSetHanyou(Setup setup, QWidget* parent = nullptr);
    ~TSetHanyou() override;

    // The pickers; tests replace them. Colours are 0x00BBGGRR values.
    static std::function<std::optional<int>(int initial)> chooseColour;
    static std::function<std::optional<std::pair<QString, int>>(const QString& face, int size)> chooseFont;
    static std::function<QString(const QString& current)> chooseBitmap;  // empty: cancelled
    static std::function<QString(const QString& folder)> chooseBackupFile;

    printset::SettingsSession& session() { return *session_; }
    // Controls by their names ("K_NAME", "CenterEdit14", "RIEKI_CHK", ...).
    QWidget* control(const QString& name) const { return controls_.value(name); }
    QToolButton* toolButton(const QString& caption) const;
    QToolButton* SB(int n) const;  // 設定１ … 設定５
    QTabWidget* tabs() const { return tabs_; }
    QDateEdit* DTP_BEGIN = nullptr;
    QLineEdit* DTP_END = nullptr;
    ClassNameEditor* classEditor = nullptr;  // tab 3
    bool activated() const { return activated_; }
    // The no-fiscal-start flag of creation.
    bool noFiscalStart() const { return noFiscal_; }

    void FormActivate();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildToolBar();
    void buildStrip();
    void buildTabs();
    QWidget* tabCompany();
    QWidget* tabCaptions();
    QWidget* tabFonts();
    QWidget* tabFrames();
    QWidget* tabTax();
    QWidget* scrolled(QWidget* content);
    // Control makers: each registers the control under its name.
    QLineEdit* textBox(const QString& name, int bytes = 0);
    QSpinBox* numberBox(const QString& name);
    QWidget* tenthsBox(const QString& name);
    QCheckBox* tickBox(const QString& name, const QString& caption);
    QWidget* colourButton(const QString& name, const QString& caption, const QString& question);
    QLabel* swatch(const QString& name);
    QLineEdit* faceBox(const QString& name);
    QLineEdit* fileBox(const QString& name);

    void pull();
    void push();
    void pickColour(const QString& name, const QString& question);
    void pickFont(const QString& faceName, const QString& sizeName);
    void pickFace(const QString& faceName);
    void pickBitmap(const QString& name);
    void emptyFile(const QString& name, const QString& question);
    void showSet(int n);
    void SpeedButton25Click();
    void placeFromSetIxi();

    Setup setup_;
    std::unique_ptr<printset::SettingsSession> session_;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QLabel*> tenthsLabels_;
    QToolBar* toolBar_ = nullptr;
    QButtonGroup* sets_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    bool activated_ = false;
    bool activationQueued_ = false;
    bool noFiscal_ = false;
    bool terminating_ = false;
};

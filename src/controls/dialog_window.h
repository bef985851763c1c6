#pragma once
// The message dialog TFDLG: every message and yes/no question of the program. A white area
// with an icon and the message between a blue band at the top and a pale band at the bottom
// that holds one or two buttons. Answers: 6 for the first button or the key Y, 7 for the
// second button or the key N, 0 when closed otherwise (Esc, the close box). Y, N and Esc act
// when the key is released; Enter presses the focused button.
#include <QDialog>
#include <QStringList>

#include "platform/dialogs.h"

class QFrame;
class QLabel;
class QPushButton;

class TFDLG : public QDialog {
    Q_OBJECT
public:
    explicit TFDLG(QWidget* parent = nullptr);

    // What DIALOG_CALL does before showing: caption, message lines, button captions, kind and
    // caller tag.
    void prepare(const dialogs::Request& request);

    // Splits at CR LF, a CR alone and an LF alone: "A\r\n\r\nB" and "A\r\rB" give A, "", B; a
    // trailing break adds no line.
    static QStringList splitLines(const QString& message);

    // Lays the dialog out and places it, as when it is shown (runs once, from the show event).
    void FormShow();

    QStringList lines() const { return lines_; }

    int DLG_KIND = 0;
    QString DLG_CALLER;
    int DLG_RESULT = 0;

    // Controls, named as in the form.
    QFrame* Panel1 = nullptr;  // bottom band with the buttons
    QFrame* Panel2 = nullptr;  // top band
    QFrame* Panel3 = nullptr;  // white message area
    QLabel* Image1 = nullptr;
    QLabel* MSG_TXT = nullptr;
    QPushButton* B1 = nullptr;
    QPushButton* B2 = nullptr;

    static constexpr int kTopBand = 12;
    static constexpr int kBottomBand = 45;
    static constexpr int kButtonWidth = 80;
    static constexpr int kButtonHeight = 28;
    static constexpr int kMessageX = 65;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void appendLine(const QString& line);
    bool handleKeyRelease(QKeyEvent* e);
    void layoutBands();
    QStringList lines_;
    bool shownOnce_ = false;
};

// Shows the dialog modally for one request and returns 6, 7 or 0.
int showDialogWindow(const dialogs::Request& request);

// Makes every DIALOG_CALL of the program show TFDLG.
void installDialogWindow();

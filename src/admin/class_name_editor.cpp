/*
 * Builds a widget with one hidden plain-text memo and an exclusive group of checkable buttons: 大分類
 * (id 0), twenty minor-list buttons (ids 1 to 20) and 閉じる (id 99). BUNRUI_EDIT_NO names the list
 * the memo holds. Every click first stores that list through BUMON_KAKIDASI, and only when the
 * write succeeds does it switch the number, check the button and load the new list through
 * BUMON_YOMIKOMI. Storing the major list also relabels the twenty minor buttons with its lines.
 */
#include "admin/class_name_editor.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/parts_files.h"
#include "platform/dialogs.h"

ClassNameEditor::ClassNameEditor(QString partsFolder, QWidget* parent) : QWidget(parent), folder_(std::move(partsFolder)) {
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("[ 分類名は２０行まで有効↓ ]")));
    BUMON_MEMO = new QPlainTextEdit;
    BUMON_MEMO->setObjectName(QStringLiteral("BUMON_MEMO"));
    left->addWidget(BUMON_MEMO, 1);
    top->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* buttons = new QGridLayout;
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    // The id given here is what BUMON(n) looks up, so minor buttons must keep ids 1 to 20, and 0
    // and 99 match the BUNRUI_EDIT_NO values of the other two buttons.
    auto make = [this](const QString& name, const QString& text, int id) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setText(text);
        b->setCheckable(true);
        b->setMinimumWidth(120);
        group_->addButton(b, id);
        return b;
    };
    SpeedButton2 = make(QStringLiteral("SpeedButton2"), QStringLiteral("大分類"), 0);
    SpeedButton3 = make(QStringLiteral("SpeedButton3"), QStringLiteral("閉じる"), 99);
    buttons->addWidget(SpeedButton2, 0, 0);
    buttons->addWidget(SpeedButton3, 0, 1);
    const char* digits[] = {"１", "２", "３", "４", "５", "６", "７", "８", "９", "１０",
                            "１１", "１２", "１３", "１４", "１５", "１６", "１７", "１８", "１９", "２０"};
    for (int n = 1; n <= 20; ++n) {
        QToolButton* b = make(QStringLiteral("BUMON%1").arg(n), QStringLiteral("小分類") + QString::fromUtf8(digits[n - 1]), n);
        // Twenty buttons in ten rows of two under the top row: for example, n = 5 gives row 1 +
        // 4/2 = 3, column 4 % 2 = 0.
        buttons->addWidget(b, 1 + (n - 1) / 2, (n - 1) % 2);
        // n is captured by value, so each button passes its own list number.
        connect(b, &QToolButton::clicked, this, [this, n] { BUMONClick(n); });
    }
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    right->addLayout(buttons);
    for (const char* t : {"大分類名ボタンをクリックして20個の大分類名を入力してください。",
                          "次に小分類1から小分類20までのボタンをクリックしてそれぞれの小分類名を20個づつ入力してください。",
                          "入力は大分類名20個＋小分類名20×20個の計420個となります。"}) {
        auto* l = new QLabel(QString::fromUtf8(t));
        l->setWordWrap(true);
        right->addWidget(l);
    }
    right->addStretch();
    top->addLayout(right);
    // At creation the major list is read into the memo, which stays hidden.
    BUNRUI_EDIT_NO = 0;
    // The memo starts out holding the major list, so the first click stores list 0 from this text
    // and relabels the minor buttons before anything else opens.
    BUMON_MEMO->setPlainText(parts::readClassNames(folder_, 0).join(QLatin1Char('\n')));
    BUMON_MEMO->hide();
}

// Looks a button up by its group id; an id that no button has gives null.
QToolButton* ClassNameEditor::BUMON(int n) const { return qobject_cast<QToolButton*>(group_->button(n)); }

// Splitting an empty text would give one empty line, so an empty memo is stored as no lines at
// all.
QStringList ClassNameEditor::memoLines() const {
    const QString t = BUMON_MEMO->toPlainText();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

bool ClassNameEditor::BUMON_KAKIDASI() {
    // With no list open there is nothing to store, and the caller may go on.
    if (BUNRUI_EDIT_NO == 99) return true;
    // The minor labels are blanked before the write and refilled only after it succeeds.
    if (BUNRUI_EDIT_NO == 0)
        for (int n = 1; n <= 20; ++n) BUMON(n)->setText(QString());
    const QStringList memo = memoLines();
    // On failure the number and the memo stay unchanged, so the caller leaves the list open.
    if (!parts::writeClassNames(folder_, BUNRUI_EDIT_NO, memo)) {
        dialogs::notice(parts::classListName(BUNRUI_EDIT_NO) + QStringLiteral(" に書き込めませんでした。"),
                        QStringLiteral("SET"));
        return false;
    }
    if (BUNRUI_EDIT_NO == 0)
        for (int n = 1; n <= 20; ++n) BUMON(n)->setText(n - 1 < memo.size() ? memo[n - 1] : QString());
    return true;
}

void ClassNameEditor::BUMON_YOMIKOMI() {
    if (BUNRUI_EDIT_NO == 99) return;
    BUMON_MEMO->setPlainText(parts::readClassNames(folder_, BUNRUI_EDIT_NO).join(QLatin1Char('\n')));
    // Puts the cursor on the first name of the newly loaded list.
    BUMON_MEMO->moveCursor(QTextCursor::Start);
    BUMON_MEMO->show();
}

void ClassNameEditor::SpeedButton2Click() {
    // A list that could not be stored stays open, so nothing typed is lost.
    if (!BUMON_KAKIDASI()) return;
    // The number changes only after the store, because BUMON_KAKIDASI writes under the current
    // number.
    BUNRUI_EDIT_NO = 0;
    SpeedButton2->setChecked(true);
    BUMON_YOMIKOMI();
}

void ClassNameEditor::BUMONClick(int n) {
    if (!BUMON_KAKIDASI()) return;
    BUNRUI_EDIT_NO = n;
    BUMON(n)->setChecked(true);
    BUMON_YOMIKOMI();
}

void ClassNameEditor::SpeedButton3Click() {
    if (!BUMON_KAKIDASI()) return;
    BUNRUI_EDIT_NO = 99;
    SpeedButton3->setChecked(true);
    BUMON_MEMO->hide();
}

// Stores through the major button, so after a save the memo is left showing the major list.
void ClassNameEditor::saveIfShown() {
    // Shown means not put away by 閉じる, whichever tab is in front.
    if (!BUMON_MEMO->isHidden()) SpeedButton2Click();
}

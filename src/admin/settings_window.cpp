/*
 * Runs the settings dialog. The constructor builds the tool bar, the set strip and six tabs, gives
 * a SettingsSession callbacks, and loads PRINT.ixi. The callbacks copy every registered control
 * into the session values (pull) and back again (push). The window's size and place come from
 * SET.ixi, clamped to the design size, and are written back on close. The first show queues
 * FormActivate once; it picks the current set and, when there is no fiscal-year start, sends the
 * user to the sixth tab. One event filter serves every control that installs it: Enter moves
 * focus, entry boxes turn yellow while focused, and click properties open the colour, face, bitmap
 * and clear pickers.
 */
#include "admin/settings_window.h"

#include "admin/class_name_editor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDateEdit>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/grid_painters.h"
#include "platform/canvas.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/keyfile.h"
#include "platform/windows.h"

namespace {
// Tag under which the window registers itself; it also goes with every notice and question the
// window shows.
const QString kTag = QStringLiteral("SET");
// Largest size the dialog may take. placeFromSetIxi clamps any stored size to it, and the height
// never goes below kMinHeight.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 740;
constexpr int kMinHeight = 360;
}  // namespace

// Opens Qt's own colour dialog instead of the native one, starting from the given value converted
// by WinColor; the chosen colour is converted back with canvas::fromQColor.
std::optional<int> colourDialog(int initial) {
    QColorDialog dlg(WinColor(initial));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return canvas::fromQColor(dlg.selectedColor());
}

// The static pickers default to real dialogs. They are shared members, so replacing one changes
// every window of this class.
std::function<std::optional<int>(int)> TSetHanyou::chooseColour = colourDialog;

// Starts the dialog on the given face and size and returns the chosen family and point size;
// nullopt when the dialog is not accepted.
std::function<std::optional<std::pair<QString, int>>(const QString&, int)> TSetHanyou::chooseFont =
    [](const QString& face, int size) -> std::optional<std::pair<QString, int>> {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, QFont(face, size), nullptr, QString(), QFontDialog::DontUseNativeDialog);
    if (!ok) return std::nullopt;
    return std::make_pair(f.family(), f.pointSize());
};

// Lets the user pick one existing .bmp file, preselecting the current path if there is one. Cancel
// or an empty selection gives an empty string, which pickBitmap treats as no change.
std::function<QString(const QString&)> TSetHanyou::chooseBitmap = [](const QString& current) {
    QFileDialog dlg(nullptr, QString(), current, QStringLiteral("ビットマップ (*.bmp)"));
    dlg.setDefaultSuffix(QStringLiteral("bmp"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!current.isEmpty()) dlg.selectFile(current);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
};

// Opens on the given folder with a backup filter and an all-files filter; Qt returns an empty
// string on cancel.
std::function<QString(const QString&)> TSetHanyou::chooseBackupFile = [](const QString& folder) {
    return QFileDialog::getOpenFileName(nullptr, QString(), folder,
                                        QStringLiteral("*.Qselvobak (*.Qselvobak);;*.* (*)"));
};

TSetHanyou::TSetHanyou(Setup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("SetHanyou"));
    setWindowTitle(QStringLiteral("各種設定"));
    windows::registerWindow(kTag, this);
    // The session calls back into the window: pull and push move values between the controls and
    // session_->values. saveClassEditor reads classEditor only when it runs, so it needs buildTabs
    // to have created the editor.
    session_ = std::make_unique<printset::SettingsSession>(setup_.settingsFolder, setup_.slip);
    session_->pull = [this] { pull(); };
    session_->push = [this] { push(); };
    session_->saveClassEditor = [this] { classEditor->saveIfShown(); };

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // Order matters: buildStrip casts layout() to the QVBoxLayout set just above and adds itself
    // to it, so the strip lands between the tool bar and the tabs.
    buildToolBar();
    top->addWidget(toolBar_);
    buildStrip();
    buildTabs();
    top->addWidget(tabs_, 1);
    setMaximumSize(kDesignWidth, kDesignHeight);
    setMinimumHeight(kMinHeight);

    // Creation: placed over the slip window, PRINT.ixi loaded, the fiscal year asked.
    move(setup_.slipWindow.topLeft());
    session_->YOMIKOMI(QStringLiteral("PRINT.ixi"));
    // Setting today first makes dateChanged fill DTP_END even when no fiscal start follows.
    DTP_BEGIN->setDate(QDate::currentDate());
    tabs_->setCurrentIndex(0);
    // A missing CALL_KAISI_DATE hook counts as 0. The start is a day count from 1899-12-30, so 1
    // gives 1899-12-31. A value of 0 sets noFiscal_ and opens the sixth tab, which holds the
    // fiscal-year controls.
    const qint64 start = setup_.CALL_KAISI_DATE ? setup_.CALL_KAISI_DATE() : 0;
    if (start != 0) {
        DTP_BEGIN->setDate(QDate(1899, 12, 30).addDays(start));
    } else {
        noFiscal_ = true;
        tabs_->setCurrentIndex(5);
    }
    // Runs last, so the stored size and place override the move to the slip window above.
    placeFromSetIxi();
}

TSetHanyou::~TSetHanyou() { windows::unregisterWindow(kTag, this); }

void TSetHanyou::placeFromSetIxi() {
    QRect work = setup_.workArea;
    // Without a work area from setup, the screen's available geometry is used, or a fixed
    // 1600×1000 rectangle when the window has no screen.
    if (work.isEmpty()) work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1600, 1000);
    auto read = [this](const char* key) {
        return keyfile::INI_IN(setup_.settingsFolder, QStringLiteral("SET.ixi"), QString::fromUtf8(key));
    };
    int w = kDesignWidth;
    const QString wt = read("[WIDTH]=");
    bool ok = false;
    const int wv = wt.trimmed().toInt(&ok);
    // An absent WIDTH key takes the slip window's width. A number over 50 is capped at the work
    // width; anything else keeps kDesignWidth. E.g. WIDTH 1200 on a 1600-wide area gives 1200,
    // which resize then caps at 1024.
    if (wt.isEmpty() && setup_.slipWindow.width() > 0)
        w = setup_.slipWindow.width();
    else if (ok && wv > 50)
        w = std::min(wv, work.width());
    int h = kDesignHeight;
    const int hv = read("[HEIGHT]=").trimmed().toInt(&ok);
    int y = setup_.slipWindow.top();
    // A stored height over 50 is used. One taller than the work area shrinks to it and moves the
    // window to the top. E.g. HEIGHT 900 with an 800-high area gives y 0 and h 800, which the
    // clamp then cuts to 740.
    if (ok && hv > 50) {
        h = hv;
        if (h > work.height()) {
            h = work.height();
            y = 0;
        }
    }
    resize(std::min(w, kDesignWidth), std::clamp(h, kMinHeight, kDesignHeight));
    move(setup_.slipWindow.left(), y);
}

void TSetHanyou::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The zero timer makes FormActivate run after the show has been processed. activationQueued_
    // stops a second show from queuing it again before it runs.
    if (!activated_ && !activationQueued_) {
        activationQueued_ = true;
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TSetHanyou::FormActivate() {
    // FormActivate is public and guarded by activated_, so a direct call and the queued call do
    // the work only once.
    if (activated_) return;
    activated_ = true;
    classEditor->SpeedButton2Click();
    // The session chooses its current set, and showSet mirrors that choice on the strip.
    session_->chooseCurrentSet();
    showSet(session_->current());
    // If there was no start at creation, or a KAISI_NG hook returns true, the fiscal tab is shown
    // with a notice and focus stays on the date, skipping the TEXT1 focus below.
    if (noFiscal_ || (setup_.KAISI_NG && setup_.KAISI_NG())) {
        tabs_->setCurrentIndex(5);
        dialogs::notice(QStringLiteral("会計年度の取得ができませんでした。\r\n\r\n設定を行ってください。"), kTag);
        DTP_BEGIN->setFocus();
        return;
    }
    // Typing starts in the first box of the first tab, not on the tool bar's first button.
    if (tabs_->currentIndex() == 0) control(QStringLiteral("TEXT1"))->setFocus(Qt::OtherFocusReason);
}

void TSetHanyou::showSet(int n) {
    // An exclusive group will not uncheck its checked button, so exclusivity is lifted while every
    // button is set. An n outside 1..5 leaves all five unchecked.
    sets_->setExclusive(false);
    for (QAbstractButton* b : sets_->buttons()) b->setChecked(sets_->id(b) == n);
    sets_->setExclusive(true);
}

void TSetHanyou::closeEvent(QCloseEvent* e) {
    // No change check or SET.ixi write happens while terminating or while the session is still
    // initialising. The close is accepted either way, even when the write fails.
    if (!terminating_ && !session_->initialising()) {
        session_->HENKOU_CHK();
        if (!session_->writeSetIxi(frameGeometry()))
            dialogs::notice(QStringLiteral("SET.ixi に書き込めませんでした。"), kTag);
    }
    e->accept();
    QDialog::closeEvent(e);
}

// Looks a tool-bar button up by its caption text; nullptr when no caption matches.
QToolButton* TSetHanyou::toolButton(const QString& caption) const {
    for (QToolButton* b : toolBar_->findChildren<QToolButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// Buttons were added to sets_ with ids 1..5; any other n gives nullptr.
QToolButton* TSetHanyou::SB(int n) const { return qobject_cast<QToolButton*>(sets_->button(n)); }

void TSetHanyou::buildToolBar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Def {
        const char* caption;
        const char* hint;
        std::function<void()> run;
    };
    // The links are built fresh at each click, so the database admin calls see the current setup_
    // values.
    auto links = [this] {
        dbadmin::ProgramLinks p;
        p.db = setup_.db;
        p.dbPath = setup_.dbPath;
        p.settingsFolder = setup_.settingsFolder;
        p.closeDatabase = setup_.closeDatabase;
        // Sets terminating_ first, which makes closeEvent skip its change check and SET.ixi write.
        // It then lets the program end and rejects the dialog.
        p.terminate = [this] {
            terminating_ = true;
            if (setup_.terminate) setup_.terminate();
            reject();
        };
        p.chooseBackupFile = chooseBackupFile;
        return p;
    };
    // Captions double as the keys toolButton() searches for, so renaming one changes how it is
    // found.
    const Def defs[] = {
        {"閉じる", "設定プログラムを終了します。", [this] { close(); }},
        {"登録", "各設定を登録します。", [this] { session_->SpeedButton16Click(); }},
        {"初期化", "データベースの削除", [links] { dbadmin::SpeedButton22Click(links()); }},
        {"リストア", "バックアップを復元します。", [links] { dbadmin::restore(links()); }},
        {"WebSite", "Kelvanto㈱ホームページへ", [this] { SpeedButton25Click(); }},
    };
    for (const Def& d : defs) {
        auto* b = new QToolButton(toolBar_);
        b->setText(QString::fromUtf8(d.caption));
        b->setToolTip(QString::fromUtf8(d.hint));
        b->setAutoRaise(true);
        toolBar_->addWidget(b);
        connect(b, &QToolButton::clicked, this, d.run);
    }
}

void TSetHanyou::SpeedButton25Click() {
    // Nothing opens unless the user agrees and an openUrl hook is set.
    if (!dialogs::ask(QStringLiteral("Kelvanto株式会社のホームページを開きますか？"), kTag)) return;
    if (setup_.openUrl) setup_.openUrl(setup_.website);
}

// ---- controls <-> values

void TSetHanyou::pull() {
    // Every registered control writes its value under its name: line edits their text, spin boxes
    // their number, check boxes "1" or an empty string, swatches their colour property. Other
    // widgets are skipped.
    printset::Values& v = session_->values;
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
        QWidget* w = it.value();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            v.insert(it.key(), e->text());
        else if (auto* s = qobject_cast<QSpinBox*>(w))
            v.insert(it.key(), QString::number(s->value()));
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            v.insert(it.key(), c->isChecked() ? QStringLiteral("1") : QString());
        else if (w->property("colour").isValid())
            v.insert(it.key(), QString::number(w->property("colour").toInt()));
    }
}

void TSetHanyou::push() {
    const printset::Values& v = session_->values;
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
        QWidget* w = it.value();
        // A key missing from the values reads as an empty string, so the control becomes empty, 0
        // or unticked.
        const QString value = v.value(it.key());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(value);
        else if (auto* s = qobject_cast<QSpinBox*>(w))
            s->setValue(value.toInt());
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setChecked(value == QLatin1String("1"));
        else if (w->property("colour").isValid()) {
            // Swatches keep the colour in a property for pull and show it as a background through
            // WinColor.
            w->setProperty("colour", value.toInt());
            w->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                                 .arg(WinColor(value.toInt()).name()));
        }
    }
}

// ---- pickers

void TSetHanyou::pickColour(const QString& name, const QString& question) {
    // Colour changes go through the values. pull runs first so edits in other controls survive
    // when push rewrites every control.
    if (!dialogs::ask(question, kTag)) return;
    QWidget* sw = controls_.value(name);
    int c = sw->property("colour").toInt();
    // A stored 16777215 opens the dialog at 0 instead.
    if (c == 16777215) c = 0;
    const std::optional<int> chosen = chooseColour(c);
    if (!chosen) return;
    pull();
    session_->values.insert(name, QString::number(*chosen));
    push();
}

void TSetHanyou::pickFont(const QString& faceName, const QString& sizeName) {
    auto* face = qobject_cast<QLineEdit*>(controls_.value(faceName));
    auto* size = qobject_cast<QLineEdit*>(controls_.value(sizeName));
    bool ok = false;
    // A size box that is not a whole number starts the dialog at 12 points. Focus returns to the
    // face box whether or not a font was chosen.
    int pt = size->text().trimmed().toInt(&ok);
    if (!ok) pt = 12;
    if (const auto f = chooseFont(face->text(), pt)) {
        face->setText(f->first);
        size->setText(QString::number(f->second));
    }
    face->setFocus();
}

void TSetHanyou::pickFace(const QString& faceName) {
    auto* face = qobject_cast<QLineEdit*>(controls_.value(faceName));
    // Only the face is taken; the dialog always starts at 12 points.
    if (const auto f = chooseFont(face->text(), 12)) face->setText(f->first);
    face->setFocus();
}

void TSetHanyou::pickBitmap(const QString& name) {
    auto* box = qobject_cast<QLineEdit*>(controls_.value(name));
    const QString chosen = chooseBitmap(box->text());
    if (!chosen.isEmpty()) box->setText(chosen);
}

void TSetHanyou::emptyFile(const QString& name, const QString& question) {
    if (dialogs::ask(question, kTag)) qobject_cast<QLineEdit*>(controls_.value(name))->clear();
}

bool TSetHanyou::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return QDialog::eventFilter(o, e);
    switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            // Key presses reach the filter both from the date edit and from its inner line edit;
            // Enter is swallowed there too.
            if (w == DTP_BEGIN || w->parentWidget() == DTP_BEGIN) {
                // The date is picked from the calendar only.
                return k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab;
            }
            // Enter in any other filtered control is consumed and moves focus to the next child.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Controls marked "entry" show a yellow base while focused and white otherwise.
            if (w->property("entry").toBool()) {
                QPalette p = w->palette();
                p.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? QColor(Qt::yellow) : QColor(Qt::white));
                w->setPalette(p);
            }
            break;
        case QEvent::MouseButtonRelease: {
            // A mouse release runs the action named by the widget's clickAction property, with
            // clickArg naming the target control. Once any action is set the release is consumed,
            // even if the name matches none of the four.
            const QString action = w->property("clickAction").toString();
            if (action.isEmpty()) break;
            const QString arg = w->property("clickArg").toString();
            if (action == QLatin1String("face"))
                pickFace(arg);
            else if (action == QLatin1String("bitmap"))
                pickBitmap(arg);
            else if (action == QLatin1String("colour"))
                pickColour(arg, w->property("clickQuestion").toString());
            else if (action == QLatin1String("empty"))
                emptyFile(arg, w->property("clickQuestion").toString());
            return true;
        }
        case QEvent::ContextMenu:
            // A right click on a widget with contextArg asks clickQuestion and clears the control
            // that contextArg names.
            if (!w->property("contextArg").toString().isEmpty()) {
                emptyFile(w->property("contextArg").toString(), w->property("clickQuestion").toString());
                return true;
            }
            break;
        default: break;
    }
    return QDialog::eventFilter(o, e);
}

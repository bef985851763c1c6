/*
 * Implements a numeric entry box that stores its value as a plain string (an optional leading
 * minus, digits, at most one point) and draws it formatted, with commas, zero padding and a mark
 * on each side. Typed keys, input-method commits and pasted text all pass through NormalizeText
 * and StripZeros or the Input methods, which check lengths and, optionally, fit before Accept
 * stores the value, saves undo, rebuilds image_ and emits changed. Painting, the caret and the
 * input-method rectangle all come from ComputeLayout. It places the number right-aligned inside
 * the width of the layout image, in a font shrunk to the room and cached in fitted_. Setters
 * follow one order: store, renormalize if a length rule changed, rebuild the image, fit the size,
 * repaint, move the caret.
 */
#include "controls/sa_num_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include "controls/grid_painters.h"

namespace {

// Only ASCII digits count here; full-width digits must pass through halfWidth first.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Full-width forms the input method delivers for the characters of a number.
QChar halfWidth(QChar c) {
    const ushort u = c.unicode();
    // Full-width digits map by offset: U+FF15 gives '0' + 5, that is '5'.
    if (u >= 0xFF10 && u <= 0xFF19) return QChar(u - 0xFF10 + '0');
    if (u == 0xFF0D || u == 0x2212) return QLatin1Char('-');
    if (u == 0xFF0E) return QLatin1Char('.');
    // Any other character comes back unchanged, which NormalizeText takes as the end of the number
    // when it is double-byte.
    return c;
}

// A character that takes one byte in CP932: ASCII and the half-width katakana.
bool singleByte(QChar c) {
    const ushort u = c.unicode();
    return u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F);
}

Qt::KeyboardModifiers plainMods(Qt::KeyboardModifiers m) {
    // Keeps only the four real modifiers, so a keypad key, which Qt marks with KeypadModifier,
    // still compares equal to Qt::NoModifier in KeyDown.
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

}  // namespace

TSaNumEdit::TSaNumEdit(QWidget* parent) : QWidget(parent) {
    color_ = palette().color(QPalette::Base);
    fontColor_ = palette().color(QPalette::Text);
    disabledColor_ = palette().color(QPalette::Disabled, QPalette::Text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // A box of automatic size is one line of text high in a layout too: a layout short of
    // room would otherwise squeeze it to its border, and the figure could not be seen.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Matches the 121 by 20 sizeHint of a box without automatic size.
    resize(121, 20);

    menu_ = new QMenu(this);
    // Each caption's index is its tag, and MenuClick and UpdateMenu switch on those tags, so
    // reordering the array changes what each item does; the "-" entries become separators with
    // tags 1 and 6.
    const char* captions[] = {"元に戻す(&U)", "-", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)",
                              "削除(&D)", "-", "すべて選択(&A)"};
    for (int tag = 0; tag < 8; ++tag) {
        QAction* a = new QAction(menu_);
        a->setData(tag);
        if (QString::fromUtf8(captions[tag]) == QLatin1String("-"))
            a->setSeparator(true);
        else
            a->setText(QString::fromUtf8(captions[tag]));
        // The tag is captured by value, so each action calls MenuClick with its own index.
        connect(a, &QAction::triggered, this, [this, tag] { MenuClick(tag); });
        menu_->addAction(a);
    }

    UpdateTextMetrics();
    // AdjustHeight and setCtl3D do nothing while creating_ is set; it is cleared only after the
    // text height is known, so the first height fit below uses real metrics.
    creating_ = false;
    MakeImage();
    AdjustHeight();
}

TSaNumEdit::~TSaNumEdit() = default;

// ---------------------------------------------------------------- properties

void TSaNumEdit::setAlignment(TAlignment a) {
    // Each setter returns early on an unchanged value, so setting the same value again costs no
    // repaint or caret update.
    if (a == alignment_) return;
    alignment_ = a;
    update();
    UpdateCaret();
}

void TSaNumEdit::setVertAlignment(TVertAlignment a) {
    if (a == vertAlignment_) return;
    vertAlignment_ = a;
    update();
    UpdateCaret();
}

void TSaNumEdit::setAutoSelect(bool v) {
    if (v == autoSelect_) return;
    autoSelect_ = v;
    update();
}

void TSaNumEdit::setAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    // An automatic-size box is fixed vertically so a layout keeps the height AdjustHeight
    // computes; turning it off lets the layout stretch the box again.
    setSizePolicy(QSizePolicy::Preferred, v ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    AdjustHeight();
    update();
    UpdateCaret();
}

void TSaNumEdit::setBorderStyle(TBorderStyle b) {
    if (b == borderStyle_) return;
    borderStyle_ = b;
    AdjustHeight();
    update();
    UpdateCaret();
}

void TSaNumEdit::setCtl3D(bool v) {
    if (v == ctl3D_) return;
    ctl3D_ = v;
    // During construction only the flag is stored; the constructor fits the height itself once
    // creating_ is cleared.
    if (creating_) return;
    AdjustHeight();
    update();
    UpdateCaret();
}

void TSaNumEdit::setTopMargin(int v) {
    // A negative margin is ignored and the old one stays.
    if (v < 0 || v == topMargin_) return;
    topMargin_ = v;
    AdjustHeight();
    update();
    UpdateCaret();
}

void TSaNumEdit::setBottomMargin(int v) {
    if (v < 0 || v == bottomMargin_) return;
    bottomMargin_ = v;
    AdjustHeight();
    update();
    UpdateCaret();
}

void TSaNumEdit::setLeftMargin(int v) {
    if (v < 0 || v == leftMargin_) return;
    leftMargin_ = v;
    AdjustWidth();
    update();
    UpdateCaret();
}

void TSaNumEdit::setRightMargin(int v) {
    if (v < 0 || v == rightMargin_) return;
    rightMargin_ = v;
    AdjustWidth();
    update();
    UpdateCaret();
}

void TSaNumEdit::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    update();
}

void TSaNumEdit::setFontColor(const QColor& c) {
    if (c == fontColor_) return;
    fontColor_ = c;
    update();
}

void TSaNumEdit::setComma(bool v) {
    if (v == comma_) return;
    comma_ = v;
    // Commas are only drawn and never stored in value_, so the value needs no renormalizing here.
    Relayout();
}

void TSaNumEdit::setDecimalLength(int v) {
    if (v < 0 || v == decimalLength_) return;
    decimalLength_ = v;
    // The value is renormalized under the new rule: with 2 decimals "12.345" becomes "12.34"; with
    // 0 the point stops the scan and "12.345" becomes "12".
    value_ = NormalizeText(value_);
    Relayout();
}

void TSaNumEdit::setIntegerLength(int v) {
    if (v < 0 || v == integerLength_) return;
    integerLength_ = v;
    // An integer part longer than the new length clears the whole value rather than cutting it:
    // "12345" with length 3 becomes empty.
    value_ = NormalizeText(value_);
    Relayout();
}

void TSaNumEdit::setMinus(bool v) {
    if (v == minus_) return;
    minus_ = v;
    // With minus turned off, a leading '-' stops the scan at once, so a negative value becomes
    // empty.
    value_ = NormalizeText(value_);
    Relayout();
}

void TSaNumEdit::setDecimalFixed(bool v) {
    if (v == decimalFixed_) return;
    decimalFixed_ = v;
    Relayout();
}

void TSaNumEdit::setIntegerFixed(bool v) {
    if (v == integerFixed_) return;
    integerFixed_ = v;
    Relayout();
}

void TSaNumEdit::setDisabledColor(const QColor& c) {
    if (c == disabledColor_) return;
    disabledColor_ = c;
    update();
}

void TSaNumEdit::setLeftMark(const QString& m) {
    if (m == leftMark_) return;
    leftMark_ = m;
    Relayout();
}

void TSaNumEdit::setRightMark(const QString& m) {
    if (m == rightMark_) return;
    rightMark_ = m;
    Relayout();
}

void TSaNumEdit::setOptions(TSaNumEditOptions o) {
    if (o == options_) return;
    options_ = o;
    AdjustWidth();
    update();
}

void TSaNumEdit::setImeMode(ImeMode m) {
    imeMode_ = m;
    // ApplyImeMode changes the attribute only when it differs; inputMethodQuery reports ImEnabled
    // from imeMode_ as well.
    ApplyImeMode(this, m);
}

void TSaNumEdit::Relayout() {
    // Shared by setters that change the drawn text; the image is rebuilt first because widths and
    // the caret are worked out from it.
    MakeImage();
    AdjustWidth();
    update();
    UpdateCaret();
}

int TSaNumEdit::GetTextBuf(QChar* buffer, int size) const {
    // Copies at most size - 1 characters and always ends with a null character: with size 1 only
    // the terminator is written and 0 is returned.
    if (!buffer || size <= 0) return 0;
    const int n = qMin(int(value_.size()), size - 1);
    for (int i = 0; i < n; ++i) buffer[i] = value_[i];
    buffer[n] = QChar();
    return n;
}

int TSaNumEdit::BorderWidth() const {
    if (borderStyle_ == bsNone) return 0;
    // No border takes 0 pixels, a 3D border 2, a flat one 1.
    return ctl3D_ ? 2 : 1;
}

QRect TSaNumEdit::ClientRect() const {
    const int b = BorderWidth();
    return rect().adjusted(b, b, -b, -b);
}

QSize TSaNumEdit::sizeHint() const {
    const int b = BorderWidth();
    // With automatic size the height is one text line plus margins and both borders, e.g. 16 + 0 +
    // 0 + 2 * 2 = 20.
    return QSize(121, autoSize_ ? textHeight_ + topMargin_ + bottomMargin_ + 2 * b : 20);
}

// ---------------------------------------------------------------- value

void TSaNumEdit::SetText(const QString& text) {
    // Compared with the raw text; unlike typing, SetText never emits changed.
    if (text == value_) return;
    // For example "００７.５" folds to "007.5" and loses its leading zeros to give "7.5".
    value_ = StripZeros(NormalizeText(text));
    MakeImage();
    update();
    UpdateCaret();
}

QString TSaNumEdit::NormalizeText(const QString& text) const {
    // Full-width forms of the number's characters are folded; any other double-byte
    // character ends the number.
    QString mapped;
    mapped.reserve(text.size());
    for (QChar c : text) {
        if (singleByte(c)) {
            mapped.append(c);
            continue;
        }
        // Full-width commas are dropped here as ASCII commas are below, so a grouped figure from
        // the input method survives.
        if (c.unicode() == 0xFF0C) continue;  // full-width comma
        const QChar h = halfWidth(c);
        // A double-byte character with no half-width form stops the scan; the rest of the text is
        // ignored.
        if (h == c) break;
        mapped.append(h);
    }
    QString out;
    bool point = false;
    for (QChar c : mapped) {
        // Single-byte characters other than digits, point, minus and comma end the number in this
        // loop: "1,234abc" gives "1234".
        if (c == QLatin1Char(',')) continue;
        if (isDigit(c)) {
            out.append(c);
        } else if (c == QLatin1Char('.')) {
            // A point ends the number when decimals are not allowed or a point has already been
            // taken.
            if (decimalLength_ == 0 || point) break;
            point = true;
            out.append(c);
        } else if (c == QLatin1Char('-')) {
            // A minus is taken only as the first character and only when negatives are allowed.
            if (!minus_ || !out.isEmpty()) break;
            out.append(c);
        } else {
            break;
        }
    }
    QString sign, integer, pt, fraction;
    SplitValue(out, sign, integer, pt, fraction);
    // Extra decimals are cut, but an integer part that is too long empties the whole result.
    if (fraction.size() > decimalLength_) fraction.truncate(decimalLength_);
    if (integer.size() > integerLength_) return QString();
    return JoinValue(sign, integer, pt, fraction);
}

QString TSaNumEdit::StripZeros(const QString& value) const {
    QString sign, integer, point, fraction;
    SplitValue(value, sign, integer, point, fraction);
    if (!integer.isEmpty()) {
        int i = 0;
        while (i < integer.size() && integer[i] == QLatin1Char('0')) ++i;
        integer = integer.mid(i);
        if (integer.isEmpty()) integer = QStringLiteral("0");
    } else if (!point.isEmpty()) {
        // A bare point gets a zero before it: ".5" gives "0.5" and "-.5" gives "-0.5"; a lone "-"
        // stays as it is.
        integer = QStringLiteral("0");
    }
    return JoinValue(sign, integer, point, fraction);
}

void TSaNumEdit::SplitValue(const QString& value, QString& sign, QString& integer, QString& point,
                            QString& fraction) const {
    QString rest = value;
    sign.clear();
    if (rest.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        rest.remove(0, 1);
    }
    const qsizetype p = rest.indexOf(QLatin1Char('.'));
    if (p < 0) {
        integer = rest;
        point.clear();
        fraction.clear();
    } else {
        integer = rest.left(p);
        point = QStringLiteral(".");
        fraction = rest.mid(p + 1);
    }
}

QString TSaNumEdit::JoinValue(const QString& sign, const QString& integer, const QString& point,
                              const QString& fraction) const {
    return sign + integer + point + fraction;
}

QString TSaNumEdit::InsertCommas(const QString& integer) const {
    QString s = integer;
    // Commas go in from the right every three digits: "1234567" becomes "1234,567", then
    // "1,234,567".
    for (int pos = int(s.size()) - 3; pos > 0; pos -= 3) s.insert(pos, QLatin1Char(','));
    return s;
}

QString TSaNumEdit::FormatValue(const QString& value) const {
    QString sign, integer, point, fraction;
    SplitValue(value, sign, integer, point, fraction);
    if (comma_) integer = InsertCommas(integer);
    if (decimalFixed_) {
        // With fixed decimals the fraction is cut or padded to the length: 2 decimals turn "3.5"
        // into "3.50" and "3" into "3.00".
        fraction = fraction.left(decimalLength_).leftJustified(decimalLength_, QLatin1Char('0'));
        point = decimalLength_ > 0 ? QStringLiteral(".") : QString();
    }
    // An empty value with fixed digits still shows a zero, so "" with 2 fixed decimals formats as
    // "0.00".
    if (integer.isEmpty() && (integerFixed_ || decimalFixed_)) integer = QStringLiteral("0");
    return JoinValue(sign, integer, point, fraction);
}

void TSaNumEdit::MakeImage() {
    const QString f = FormatValue(value_);
    // An empty formatted value shows no marks either, so an empty box draws no text.
    image_ = f.isEmpty() ? QString() : leftMark_ + f + rightMark_;
}

// ---------------------------------------------------------------- typing

void TSaNumEdit::ErrorSound() {
    // errorBeep_ gates both the beep and the refused signal.
    if (!errorBeep_) return;
    QApplication::beep();
    emit refused();
}

void TSaNumEdit::Accept(const QString& newValue, bool saveUndo) {
    // The undo copy is taken before value_ is replaced, so it holds the previous value.
    if (saveUndo) SaveUndo();
    value_ = newValue;
    MakeImage();
    update();
    UpdateCaret();
    emit changed();
}

void TSaNumEdit::InputDigit(QChar digit) {
    // Typing over a selection: the undo keeps the value that was replaced.
    const bool hadSelection = selected_;
    if (selected_) ClearValue();
    QString sign, integer, point, fraction;
    SplitValue(value_, sign, integer, point, fraction);
    bool room;
    // Once a point is present digits go to the fraction, otherwise to the integer; with
    // integerLength 3, a fourth integer digit is refused.
    if (!point.isEmpty() && decimalLength_ > 0)
        room = fraction.size() < decimalLength_;
    else
        room = integer.size() < integerLength_;
    if (!room) {
        ErrorSound();
        return;
    }
    // Appending then stripping turns "0" plus '5' into "5", so a leading zero is replaced rather
    // than kept.
    const QString v = StripZeros(value_ + digit);
    // With eoORInputStop, input whose image would be wider than the room is refused.
    if ((options_ & eoORInputStop) && !TextFits(v)) {
        ErrorSound();
        return;
    }
    Accept(v, !hadSelection);
}

void TSaNumEdit::InputPoint() {
    if (decimalLength_ == 0 || value_.contains(QLatin1Char('.'))) {
        ErrorSound();
        return;
    }
    const bool hadSelection = selected_;
    if (selected_) ClearValue();
    // A point typed into an empty box gives "0.".
    const QString v = StripZeros(value_ + QLatin1Char('.'));
    if ((options_ & eoORInputStop) && !TextFits(v)) {
        ErrorSound();
        return;
    }
    Accept(v, !hadSelection);
}

void TSaNumEdit::InputMinus() {
    if (!minus_) {
        ErrorSound();
        return;
    }
    const bool hadSelection = selected_;
    if (selected_) ClearValue();
    QString v;
    // Minus toggles the sign: "-12" becomes "12"; only adding the sign is checked for fit.
    if (value_.startsWith(QLatin1Char('-'))) {
        v = value_.mid(1);
    } else {
        v = QLatin1Char('-') + value_;
        if ((options_ & eoORInputStop) && !TextFits(v)) {
            ErrorSound();
            return;
        }
    }
    Accept(v, !hadSelection);
}

void TSaNumEdit::DeleteLastChar() {
    if (selected_) {
        // Reported like any other change, so that an owner mirroring the value into a cell
        // never keeps the old figure behind an empty box.
        ClearValue();
        emit changed();
        return;
    }
    // An empty value changes nothing and emits no signal.
    if (value_.isEmpty()) return;
    QString v = value_;
    v.chop(1);
    // A point left at the end is removed with the digit: "12.5" becomes "12." and then "12".
    if (v.endsWith(QLatin1Char('.'))) v.chop(1);
    Accept(v, true);
}

void TSaNumEdit::ClearValue() {
    // Saves undo before clearing, so Delete, Cut and typing over a selection can all be undone.
    SaveUndo();
    value_.clear();
    MakeImage();
    selected_ = false;
    update();
    UpdateCaret();
}

void TSaNumEdit::SaveUndo() {
    undoValue_ = value_;
    undoAvailable_ = true;
}

void TSaNumEdit::RestoreUndo() {
    // Undo swaps the two values, so a second undo restores what the first one replaced.
    std::swap(value_, undoValue_);
}

void TSaNumEdit::MenuUndo() {
    if (!undoAvailable_) return;
    RestoreUndo();
    MakeImage();
    // The restored value comes back selected, so the next keystroke replaces it.
    SelectAll();
    UpdateCaret();
    emit changed();
}

void TSaNumEdit::SelectAll() {
    // An empty value can never be selected; SelectAll on it clears any selection.
    const bool s = !value_.isEmpty();
    if (s == selected_) return;
    selected_ = s;
    update();
}

void TSaNumEdit::ClearSelection() {
    if (!selected_) return;
    selected_ = false;
    update();
}

// ---------------------------------------------------------------- clipboard

bool TSaNumEdit::ClipboardHasText() const {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    return m && m->hasText();
}

void TSaNumEdit::CopyToClipboard() {
    if (!selected_) return;
    // imageCopy_ chooses between the drawn text with its marks and the bare stored value.
    QGuiApplication::clipboard()->setText(imageCopy_ ? image_ : value_);
}

void TSaNumEdit::CutToClipboard() {
    if (!selected_) return;
    CopyToClipboard();
    ClearValue();
    emit changed();
}

void TSaNumEdit::PasteFromClipboard() {
    if (!ClipboardHasText()) return;
    SaveUndo();
    const QString clip = QGuiApplication::clipboard()->text();
    // Pasted text is appended to the value, or replaces it when the value is selected: "12" plus
    // "34" gives "1234", which is cleared if the integer length is 3.
    const QString base = selected_ ? QString() : value_;
    value_ = StripZeros(NormalizeText(base + clip));
    selected_ = false;
    MakeImage();
    update();
    UpdateCaret();
    emit changed();
}

// ---------------------------------------------------------------- keys

void TSaNumEdit::keyPressEvent(QKeyEvent* e) {
    int key = e->key();
    const Qt::KeyboardModifiers mods = plainMods(e->modifiers());
    // Every key is accepted here, so none reaches the parent widget.
    e->accept();
    if (OnKeyDown) {
        OnKeyDown(key, mods);
        // A handler that sets the key to 0 stops both key handling and character input.
        if (key == 0) return;
    }
    // Key commands run before characters, so Ctrl+V pastes in KeyDown and its control character is
    // then ignored in KeyPress.
    KeyDown(key, mods);

    // The characters the key produces; Alt combinations produce none for the box.
    if (mods & (Qt::AltModifier | Qt::MetaModifier)) return;
    QString chars;
    // Ctrl with a letter becomes its control character: Ctrl+V gives 22, Ctrl+A gives 1.
    if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        chars = QChar(key - Qt::Key_A + 1);
    else if (key == Qt::Key_Backspace)
        chars = QChar(8);
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        chars = QChar(13);
    else if (key == Qt::Key_Escape)
        chars = QChar(27);
    else if (!(mods & Qt::ControlModifier)) {
        // Plain typed text loses control characters and DEL; Ctrl combinations other than letters
        // produce none.
        for (QChar c : e->text())
            if (c.unicode() >= 32 && c.unicode() != 127) chars.append(c);
    }
    for (QChar c : chars) {
        if (OnKeyPress) {
            OnKeyPress(c);
            // A handler that sets the character to null consumes it.
            if (c.isNull()) continue;
        }
        KeyPress(c);
    }
}

void TSaNumEdit::keyReleaseEvent(QKeyEvent* e) {
    int key = e->key();
    if (OnKeyUp) OnKeyUp(key, plainMods(e->modifiers()));
    e->accept();
}

void TSaNumEdit::KeyDown(int key, Qt::KeyboardModifiers mods) {
    const bool none = mods == Qt::NoModifier;
    // Shift with Left or Right selects everything, since the caret cannot move inside the number.
    if (((key == Qt::Key_Left || key == Qt::Key_Right) && mods == Qt::ShiftModifier) ||
        (key == Qt::Key_A && mods == Qt::ControlModifier)) {
        SelectAll();
    } else if (key == Qt::Key_C && mods == Qt::ControlModifier) {
        CopyToClipboard();
    } else if (none) {
        switch (key) {
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_End:
            case Qt::Key_Home:
            case Qt::Key_Left:
            case Qt::Key_Right:
                ClearSelection();
                break;
            case Qt::Key_Up:
                ClearSelection();
                // Up moves focus backward only when both arrowFocusMove_ and eoArrowUp are set;
                // Down moves forward under eoArrowDown.
                if (arrowFocusMove_ && (options_ & eoArrowUp)) focusNextPrevChild(false);
                break;
            case Qt::Key_Down:
                ClearSelection();
                if (arrowFocusMove_ && (options_ & eoArrowDown)) focusNextPrevChild(true);
                break;
            default:
                break;
        }
    }
    // Selecting and copying still work in a read-only box; only the edits below are blocked.
    if (readOnly_) return;
    // Delete acts like Backspace: both remove the last character, because the caret always stands
    // at the end.
    if (key == Qt::Key_V && mods == Qt::ControlModifier)
        PasteFromClipboard();
    else if (key == Qt::Key_X && mods == Qt::ControlModifier)
        CutToClipboard();
    else if (none && (key == Qt::Key_Backspace || key == Qt::Key_Delete))
        DeleteLastChar();
}

void TSaNumEdit::KeyPress(QChar ch) {
    if (readOnly_) return;
    // Full-width digits, minus and point from a key are folded before being classified.
    ch = halfWidth(ch);
    if (isDigit(ch)) {
        InputDigit(ch);
    } else if (ch == QLatin1Char('.')) {
        InputPoint();
    } else if (ch == QLatin1Char('-')) {
        InputMinus();
    } else if (ch.unicode() == 13) {
        // Enter moves focus forward when enterFocusMove_ is set, otherwise it is refused with the
        // error sound.
        if (enterFocusMove_)
            focusNextPrevChild(true);
        else
            ErrorSound();
    } else if (ch.unicode() == 1 || ch.unicode() == 3 || ch.unicode() == 22 || ch.unicode() == 24 ||
               ch.unicode() == 8) {
        // Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X and Backspace act as keys.
    } else {
        // Every other character, Escape and letters among them, is refused.
        ErrorSound();
    }
}

void TSaNumEdit::inputMethodEvent(QInputMethodEvent* e) {
    // What is still being composed shows after the number until it is committed.
    const QString preedit = e->preeditString();
    // Only a change in the pre-edit needs a repaint here; commits repaint through Accept.
    const bool preeditChanged = preedit != preedit_;
    preedit_ = preedit;
    // Digits confirmed through the input method arrive as half-width characters.
    for (QChar c : e->commitString()) {
        // Committed text goes through the same OnKeyPress and KeyPress path as typed characters.
        if (OnKeyPress) {
            OnKeyPress(c);
            if (c.isNull()) continue;
        }
        KeyPress(c);
    }
    if (preeditChanged) {
        update();
        UpdateCaret();
    }
    e->accept();
}

// Measured in the box font, not the shrunk drawn font, matching the underlined pre-edit that
// paintEvent draws in font().
int TSaNumEdit::PreeditWidth() const { return preedit_.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(preedit_); }

// The number moves aside for the pre-edit: a right-aligned box keeps the pre-edit's end at
// the right, a centred one centres both.
int TSaNumEdit::PreeditShift() const {
    const int w = PreeditWidth();
    // A pre-edit 30 pixels wide shifts a right-aligned number by -30 and a centred one by -15; a
    // left-aligned one stays put.
    return alignment_ == taRightJustify ? -w : alignment_ == taCenter ? -w / 2 : 0;
}

QVariant TSaNumEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            // Reports the same preference that ApplyImeMode set as a widget attribute.
            return imeMode_ != ImeMode::imDisable;
        case Qt::ImCursorRectangle: {
            // Mirrors the caret drawn in paintEvent: caret position plus the pre-edit shift and
            // width, moved into widget coordinates by the client origin.
            const QPoint c = CaretPos() + ClientRect().topLeft() + QPoint(PreeditShift() + PreeditWidth(), 0);
            return QRect(c, QSize(caretWidth_, textHeight_));
        }
        case Qt::ImSurroundingText:
            return value_;
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
            // Cursor and anchor are both the end of the value, as the box has no caret inside the
            // text.
            return int(value_.size());
        case Qt::ImHints:
            return int(Qt::ImhPreferNumbers);
        default:
            return QWidget::inputMethodQuery(query);
    }
}

// ---------------------------------------------------------------- focus and mouse

void TSaNumEdit::focusInEvent(QFocusEvent* e) {
    CreateEditCaret();
    // The caret is made on every focus-in, but DoEnter runs only when focus really arrives, not on
    // window activation or the closing of a popup.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) DoEnter();
    update();
}

void TSaNumEdit::focusOutEvent(QFocusEvent* e) {
    DestroyEditCaret();
    // Switching to another program or opening a menu is not leaving the box.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) DoExit();
    update();
}

void TSaNumEdit::DoEnter() {
    if (autoSelect_) SelectAll();
    emit entered();
}

void TSaNumEdit::DoExit() {
    // A lone minus is dropped on leaving unless eoMinusOnly keeps it.
    if (value_ == QLatin1String("-") && !(options_ & eoMinusOnly)) {
        value_.clear();
        MakeImage();
        UpdateCaret();
    }
    // With hideSelection_, leaving the box ends the selection.
    if (hideSelection_) selected_ = false;
    update();
    emit exited();
}

void TSaNumEdit::mousePressEvent(QMouseEvent* e) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton) {
        // The press that mouseDoubleClickEvent forwards finds dblClicked_ set and keeps the
        // selection it just made.
        if (!dblClicked_) {
            if (isActiveWindow() && !hasFocus()) setFocus(Qt::MouseFocusReason);
            ClearSelection();
        }
        dblClicked_ = false;
    }
    e->accept();
}

void TSaNumEdit::mouseMoveEvent(QMouseEvent* e) {
    // Dragging with the left button over the number selects the whole value.
    if ((e->buttons() & Qt::LeftButton) &&
        NumberRect().translated(ClientRect().topLeft()).contains(e->position().toPoint()))
        SelectAll();
    e->accept();
}

void TSaNumEdit::mouseReleaseEvent(QMouseEvent* e) {
    // clicked is emitted only when the left button is released inside the box.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    e->accept();
}

void TSaNumEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dblClicked_ = true;
        SelectAll();
        emit doubleClicked();
    }
    // Forwarded so a double click also takes focus like a press; the flag set above is reset
    // there.
    mousePressEvent(e);
}

void TSaNumEdit::contextMenuEvent(QContextMenuEvent* e) {
    // A menu set in popupMenu_ replaces the built-in one, whose items are then not updated.
    if (popupMenu_) {
        popupMenu_->exec(e->globalPos());
    } else {
        UpdateMenu();
        menu_->exec(e->globalPos());
    }
    e->accept();
}

void TSaNumEdit::UpdateMenu() {
    // Focus comes first, so the menu's commands act on a focused box.
    setFocus(Qt::OtherFocusReason);
    const bool clip = ClipboardHasText();
    for (QAction* a : menu_->actions()) {
        switch (a->data().toInt()) {
            // Undo, Cut, Paste and Delete stay disabled while read-only; Copy needs only a
            // selection.
            case 0: a->setEnabled(undoAvailable_ && !readOnly_); break;
            case 2: a->setEnabled(selected_ && !readOnly_); break;
            case 3: a->setEnabled(selected_); break;
            case 4: a->setEnabled(clip && !readOnly_); break;
            case 5: a->setEnabled(selected_ && !readOnly_); break;
            // Select all is offered only when there is a value and it is not already selected.
            case 7: a->setEnabled(!selected_ && !value_.isEmpty()); break;
            default: break;
        }
    }
}

void TSaNumEdit::MenuClick(int tag) {
    switch (tag) {
        case 0: MenuUndo(); break;
        case 2: CutToClipboard(); break;
        case 3: CopyToClipboard(); break;
        case 4: PasteFromClipboard(); break;
        case 5:
            // Delete clears the value, which ClearValue saves for undo, and reports the change.
            ClearValue();
            emit changed();
            break;
        case 7: SelectAll(); break;
        default: break;
    }
}

// ---------------------------------------------------------------- layout

namespace {
int widthIn(const QFont& f, const QString& text) {
    if (text.isEmpty()) return 0;
    // Non-empty text gets one pixel more than its advance; empty text takes none.
    return QFontMetrics(f).horizontalAdvance(ScreenText(text)) + 1;
}
}  // namespace

int TSaNumEdit::TextWidthOf(const QString& text) const { return widthIn(font(), text); }

int TSaNumEdit::DrawnWidthOf(const QString& text) const { return widthIn(DrawnFont(), text); }

QFont TSaNumEdit::DrawnFont() const {
    // Worked out again only when the figure, the marks, the font or the room changed: the
    // layout is asked for on every repaint and caret move.
    const QString left = ShownMark(leftMark_), image = LayoutImage(), right = ShownMark(rightMark_);
    // A right-aligned figure may run into the left margin, as it always could, up to a pixel
    // from the border; it is drawn smaller only where it would come nearer.
    const int W = ClientRect().width();
    // A right-aligned figure may grow over the left margin: with W = 117 and margins 5 and 2 the
    // room is 113, not 110.
    const int room = alignment_ == taRightJustify ? W - rightMargin_ - 2 : W - leftMargin_ - rightMargin_;
    const Fitted& c = fitted_;
    // The cache is used only when room, layout image, both shown marks and box font all match the
    // last call.
    if (c.valid && c.room == room && c.image == image && c.left == left && c.right == right && c.font == font())
        return c.drawn;
    QFont f = font();
    // The measure passed in sums the two marks and the layout image at a candidate font, so marks
    // shrink along with the number.
    ShrinkFontToWidth(f, room, [&](const QFont& size) { return widthIn(size, left) + widthIn(size, image) + widthIn(size, right); });
    fitted_ = Fitted{font(), f, room, left, image, right, true};
    return f;
}

QString TSaNumEdit::LayoutImage() const {
    QString sign, integer, point, fraction;
    SplitValue(value_, sign, integer, point, fraction);
    QString head;
    if (integerFixed_) {
        // With a fixed integer part the layout reserves every integer digit, plus a sign when
        // negatives are allowed, whatever the value is.
        QString zeros(integerLength_, QLatin1Char('0'));
        head = (minus_ ? QStringLiteral("-") : QString()) + (comma_ ? InsertCommas(zeros) : zeros);
    } else {
        head = sign + (comma_ ? InsertCommas(integer) : integer);
        // An empty integer with fixed decimals is laid out as a zero, as FormatValue draws it.
        if (integer.isEmpty() && decimalFixed_) head = sign + QStringLiteral("0");
    }
    QString tail;
    // Fixed decimals reserve every decimal digit; otherwise only what was typed takes room.
    if (decimalFixed_)
        tail = decimalLength_ > 0 ? QStringLiteral(".") + QString(decimalLength_, QLatin1Char('0')) : QString();
    else
        tail = point + fraction;
    return head + tail;
}

int TSaNumEdit::LayoutWidth() const { return DrawnWidthOf(LayoutImage()); }

QString TSaNumEdit::MaxImage() const {
    QString zeros(integerLength_, QLatin1Char('0'));
    // The widest figure the rules allow, with sign, all integer digits, commas and all decimals.
    QString s = (minus_ ? QStringLiteral("-") : QString()) + (comma_ ? InsertCommas(zeros) : zeros);
    if (decimalLength_ > 0) s += QStringLiteral(".") + QString(decimalLength_, QLatin1Char('0'));
    return s;
}

QString TSaNumEdit::ShownMark(const QString& mark) const {
    // Marks take no room while the box is empty and nothing is fixed, so an empty box is laid out
    // with no width.
    return value_.isEmpty() && !integerFixed_ && !decimalFixed_ ? QString() : mark;
}

TSaNumEdit::Layout TSaNumEdit::ComputeLayout() const {
    Layout L;
    const QRect client = ClientRect();
    const int W = client.width();
    const int H = client.height();
    const int a = LayoutWidth();
    const int l = DrawnWidthOf(ShownMark(leftMark_));
    const int r = DrawnWidthOf(ShownMark(rightMark_));
    int x;
    switch (alignment_) {
        case taLeftJustify: x = leftMargin_; break;
        // Right alignment leaves one more pixel: with W = 117, no marks, rightMargin 2 and a
        // 40-pixel layout, x is 74.
        case taRightJustify: x = W - r - rightMargin_ - a - l - 1; break;
        // Centring places the middle of marks plus layout in the middle of the space between the
        // margins.
        default: x = leftMargin_ + (W - leftMargin_ - rightMargin_) / 2 - (a + l + r) / 2; break;
    }
    switch (vertAlignment_) {
        case vaTop: L.top = topMargin_; break;
        case vaBottom: L.top = H - textHeight_ - bottomMargin_; break;
        default: L.top = topMargin_ + (H - textHeight_ - topMargin_ - bottomMargin_) / 2; break;
    }
    L.leftMark = QRect(x, L.top, l, textHeight_);
    L.value = QRect(x + l, L.top, a, textHeight_);
    L.rightMark = QRect(x + l + a, L.top, r, textHeight_);
    const int nw = DrawnWidthOf(FormatValue(value_));
    // The number is right-aligned inside the layout width, so reserved fixed digits stand empty to
    // its left.
    L.number = QRect(x + l + a - nw, L.top, nw, textHeight_);
    return L;
}

QRect TSaNumEdit::LeftMarkRect() const { return ComputeLayout().leftMark; }
QRect TSaNumEdit::ValueRect() const { return ComputeLayout().value; }
QRect TSaNumEdit::NumberRect() const { return ComputeLayout().number; }
QRect TSaNumEdit::RightMarkRect() const { return ComputeLayout().rightMark; }

int TSaNumEdit::CaretOffset() const {
    QString sign, integer, point, fraction;
    SplitValue(value_, sign, integer, point, fraction);
    if (comma_) integer = InsertCommas(integer);
    if (integer.isEmpty() && (integerFixed_ || decimalFixed_)) integer = QStringLiteral("0");
    // The caret follows the typed characters only: with 2 fixed decimals "3.5" draws "3.50" but
    // the caret stands after "3.5".
    return DrawnWidthOf(sign + integer + point + fraction);
}

QPoint TSaNumEdit::CaretPos() const {
    const QRect n = NumberRect();
    // One pixel to the left, so the caret touches the last character.
    return QPoint(n.left() + CaretOffset() - 1, n.top());
}

int TSaNumEdit::AvailableWidth() const {
    // Borders are subtracted again on top of ClientRect, 2 pixels a side for a 3D single border
    // and 1 otherwise.
    const int border = (borderStyle_ == bsSingle && ctl3D_) ? 2 : 1;
    return ClientRect().width() - leftMargin_ - rightMargin_ - 2 * border;
}

int TSaNumEdit::ImageWidth(const QString& value) const {
    const QString f = FormatValue(value);
    return TextWidthOf(f.isEmpty() ? QString() : leftMark_ + f + rightMark_);
}

// Measured in the box font, not the shrunk drawn font, with the full image including marks.
bool TSaNumEdit::TextFits(const QString& value) const { return ImageWidth(value) <= AvailableWidth(); }

void TSaNumEdit::AdjustHeight() {
    // Only automatic-size boxes fit their height, and not during construction.
    if (creating_ || !autoSize_) return;
    const int h = textHeight_ + topMargin_ + bottomMargin_ + 2 * BorderWidth();
    // A layout that holds the box asks its size again.
    updateGeometry();
    if (h != height()) resize(width(), h);
}

void TSaNumEdit::AdjustWidth() {
    // Fitting the width to the widest value is a design-time aid; running boxes keep the
    // width their window gives them.
}

void TSaNumEdit::UpdateTextMetrics() {
    const QFontMetrics fm(font());
    textHeight_ = fm.height();
    // A bold font gets a 2-pixel caret so it stays visible.
    caretWidth_ = font().bold() ? 2 : 1;
}

// ---------------------------------------------------------------- caret and painting

void TSaNumEdit::CreateEditCaret() {
    caretExists_ = true;
    caretShown_ = true;
    const int t = QApplication::cursorFlashTime();
    // The caret toggles twice per flash period, every 500 ms for a 1000 ms period; a zero or
    // negative period leaves it steady.
    if (t > 0) blink_.start(t / 2, this);
    update();
}

void TSaNumEdit::DestroyEditCaret() {
    caretExists_ = false;
    caretShown_ = false;
    blink_.stop();
    update();
}

void TSaNumEdit::UpdateCaret() {
    if (!caretExists_) return;
    // Shown at once after a move so it is never hidden by the blink at its new place.
    caretShown_ = true;  // a moved caret shows at once
    update();
    // The input method is told of the move so its candidate window follows the caret.
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void TSaNumEdit::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        update();
        return;
    }
    QWidget::timerEvent(e);
}

void TSaNumEdit::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    UpdateCaret();
}

void TSaNumEdit::changeEvent(QEvent* e) {
    switch (e->type()) {
        case QEvent::FontChange:
            UpdateTextMetrics();
            if (!creating_) {
                AdjustHeight();
                // Recreated so the blink restarts and the new metrics show at once.
                if (caretExists_) CreateEditCaret();
                update();
            }
            break;
        case QEvent::EnabledChange:
            update();
            break;
        case QEvent::ParentChange:
            // A new parent resets the background to the palette's base colour, replacing any
            // colour set before.
            color_ = palette().color(QPalette::Base);
            update();
            break;
        default:
            break;
    }
    QWidget::changeEvent(e);
}

void TSaNumEdit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color_);
    if (borderStyle_ == bsSingle) {
        if (ctl3D_) {
            // The 3D panel is drawn sunken, inside the 2 pixels BorderWidth reserves.
            qDrawWinPanel(&p, rect(), palette(), true);
        } else {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    const QRect client = ClientRect();
    // Everything after this is clipped to the area inside the border and drawn in client
    // coordinates, like ComputeLayout's rectangles.
    p.setClipRect(client);
    p.translate(client.topLeft());
    const QFont drawn = DrawnFont();
    p.setFont(drawn);

    QColor fg, bg;
    if (!isEnabled()) {
        fg = disabledColor_;
        bg = color_;
    } else if (selected_) {
        fg = palette().color(QPalette::HighlightedText);
        bg = palette().color(QPalette::Highlight);
    } else {
        fg = fontColor_;
        bg = color_;
    }

    const int shift = PreeditShift();
    // The whole number, marks and caret move by the pre-edit shift, matching the rectangle
    // inputMethodQuery reports.
    p.translate(shift, 0);
    const Layout L = ComputeLayout();
    const QString formatted = FormatValue(value_);
    const bool marks = !formatted.isEmpty();
    // The background, highlight when selected, spans only the drawn marks and number, not reserved
    // empty digits.
    const int left = (marks && !leftMark_.isEmpty()) ? L.leftMark.left() : L.number.left();
    const int right = (marks && !rightMark_.isEmpty()) ? L.rightMark.x() + L.rightMark.width()
                                                       : L.number.x() + L.number.width();
    if (right > left) p.fillRect(QRect(left, L.top, right - left, textHeight_), bg);

    p.setPen(fg);
    // A figure drawn smaller stands in the middle of the line the box's font gives.
    const QFontMetrics fm(drawn);
    // The baseline centres the drawn font's line inside the box font's line height, so a shrunk
    // figure stays vertically centred.
    const int baseline = L.top + (textHeight_ - fm.height()) / 2 + fm.ascent();
    if (marks) {
        if (!leftMark_.isEmpty()) p.drawText(L.leftMark.left(), baseline, ScreenText(leftMark_));
        if (!rightMark_.isEmpty()) p.drawText(L.rightMark.left(), baseline, ScreenText(rightMark_));
    }
    p.drawText(L.number.left(), baseline, formatted);
    const int afterNumber = L.number.x() + L.number.width();
    if (!preedit_.isEmpty()) {
        // The pre-edit is drawn underlined in the box font and the normal text colour, even when
        // the number is selected.
        QFont underlined = font();
        underlined.setUnderline(true);
        p.setFont(underlined);
        p.setPen(fontColor_);
        p.drawText(afterNumber, baseline, preedit_);
        p.setFont(drawn);
    }

    if (caretExists_ && caretShown_ && hasFocus()) {
        // The caret follows the number and any pre-edit, and is drawn only while focused and in
        // the visible phase of the blink.
        const QPoint c = CaretPos() + QPoint(PreeditWidth(), 0);
        p.fillRect(QRect(c.x(), c.y(), caretWidth_, textHeight_), fontColor_);
    }
}

#pragma once
// TSaNumEdit: a self-painted numeric entry box. It holds a raw number (digits, an optional
// leading "-", an optional "."), shows it with thousands separators, fixed zeros and marks,
// limits the digits before and after the point, keeps one level of undo (which swaps) and
// has its own edit menu. The selection is all or nothing; the caret always stands after the
// number.
#include <QBasicTimer>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

#include "controls/ime_mode.h"

#include <QMenu>
class QAction;

class TSaNumEdit : public QWidget {
    Q_OBJECT
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    enum TVertAlignment { vaTop, vaBottom, vaCenter };
    enum TBorderStyle { bsNone, bsSingle };
    enum TSaNumEditOption {
        eoMinusOnly = 0x01,
        eoArrowUp = 0x02,
        eoArrowDown = 0x04,
        eoAutoWidthSize = 0x08,
        eoORInputStop = 0x10,
    };
    using TSaNumEditOptions = int;

    explicit TSaNumEdit(QWidget* parent = nullptr);
    ~TSaNumEdit() override;

    // ---- properties (a setter given the current value does nothing)
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    TVertAlignment VertAlignment() const { return vertAlignment_; }
    void setVertAlignment(TVertAlignment a);
    bool ArrowFocusMove() const { return arrowFocusMove_; }
    void setArrowFocusMove(bool v) { arrowFocusMove_ = v; }
    bool AutoSelect() const { return autoSelect_; }
    void setAutoSelect(bool v);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TBorderStyle b);
    bool Ctl3D() const { return ctl3D_; }
    void setCtl3D(bool v);
    int TopMargin() const { return topMargin_; }
    void setTopMargin(int v);
    int BottomMargin() const { return bottomMargin_; }
    void setBottomMargin(int v);
    int LeftMargin() const { return leftMargin_; }
    void setLeftMargin(int v);
    int RightMargin() const { return rightMargin_; }
    void setRightMargin(int v);
    QColor Color() const { return color_; }
    void setColor(const QColor& c);
    QColor FontColor() const { return fontColor_; }
    void setFontColor(const QColor& c);
    bool Comma() const { return comma_; }
    void setComma(bool v);
    int DecimalLength() const { return decimalLength_; }
    void setDecimalLength(int v);
    int IntegerLength() const { return integerLength_; }
    void setIntegerLength(int v);
    bool DecimalFixed() const { return decimalFixed_; }
    void setDecimalFixed(bool v);
    bool IntegerFixed() const { return integerFixed_; }
    void setIntegerFixed(bool v);
    QColor DisabledColor() const { return disabledColor_; }
    void setDisabledColor(const QColor& c);
    bool EnterFocusMove() const { return enterFocusMove_; }
    void setEnterFocusMove(bool v) { enterFocusMove_ = v; }
    bool ErrorBeep() const { return errorBeep_; }
    void setErrorBeep(bool v) { errorBeep_ = v; }
    bool HideSelection() const { return hideSelection_; }
    void setHideSelection(bool v) { hideSelection_ = v; }
    bool ImageCopy() const { return imageCopy_; }
    void setImageCopy(bool v) { imageCopy_ = v; }
    QString LeftMark() const { return leftMark_; }
    void setLeftMark(const QString& m);
    QString RightMark() const { return rightMark_; }
    void setRightMark(const QString& m);
    bool Minus() const { return minus_; }
    void setMinus(bool v);
    TSaNumEditOptions Options() const { return options_; }
    void setOptions(TSaNumEditOptions o);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    ImeMode imeMode() const { return imeMode_; }
    void setImeMode(ImeMode m);
    // A menu of the caller's that replaces the box's own edit menu (nullptr: own menu).
    QMenu* PopupMenu() const { return popupMenu_; }
    void setPopupMenu(QMenu* m) { popupMenu_ = m; }

    // The raw value. Setting it is not a user change: no undo entry, no changed().
    QString Text() const { return value_; }
    void setText(const QString& text) { SetText(text); }
    // Copies as much of the raw value as fits `size` characters with a terminating null;
    // returns the count copied.
    int GetTextBuf(QChar* buffer, int size) const;

    // The painted text (marks included) and state, for callers and tests.
    QString Image() const { return image_; }
    bool Selected() const { return selected_; }
    bool UndoAvailable() const { return undoAvailable_; }
    QString UndoValue() const { return undoValue_; }
    QMenu* EditMenu() const { return menu_; }
    // The font the figure and its marks are drawn in: the box's own, or where they are wider
    // than the box's room, the largest size below it by half points in which they fit, so
    // that a figure is never cut at its start. Typing limits (eoORInputStop) and
    // the box's height keep to the box's own font.
    QFont DrawnFont() const;
    int TextHeight() const { return textHeight_; }
    int CaretWidth() const { return caretWidth_; }
    // Border thickness on each side: 2 for a single border with 3-D look, 1 without, 0 none.
    int BorderWidth() const;
    // The client area inside the border, in widget coordinates.
    QRect ClientRect() const;

    void SelectAll();
    void ClearSelection();
    // Text the input method is still composing, shown after the number until committed.
    QString PreeditText() const { return preedit_; }

    // Keyboard hooks run before the box's own handling, like the form's key events: set the
    // key (or character) to 0 to consume it.
    std::function<void(int& key, Qt::KeyboardModifiers mods)> OnKeyDown;
    std::function<void(QChar& ch)> OnKeyPress;
    std::function<void(int& key, Qt::KeyboardModifiers mods)> OnKeyUp;

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // ---- the box's own operations; virtual so that a variant can change one rule
    virtual void SetText(const QString& text);
    virtual QString GetText() const { return value_; }
    virtual void AdjustHeight();
    virtual void AdjustWidth();
    virtual void DeleteLastChar();
    virtual void InputDigit(QChar digit);
    virtual void InputPoint();
    virtual void InputMinus();
    virtual bool TextFits(const QString& value) const;
    virtual int ImageWidth(const QString& value) const;
    virtual int CaretOffset() const;
    virtual void MakeImage();
    virtual QString FormatValue(const QString& value) const;
    virtual int AvailableWidth() const;
    virtual void RestoreUndo();
    virtual void SaveUndo();
    virtual QString NormalizeText(const QString& text) const;
    virtual QString StripZeros(const QString& value) const;
    virtual void SplitValue(const QString& value, QString& sign, QString& integer, QString& point,
                            QString& fraction) const;
    virtual QString JoinValue(const QString& sign, const QString& integer, const QString& point,
                              const QString& fraction) const;
    virtual QString InsertCommas(const QString& integer) const;
    virtual int LayoutWidth() const;
    virtual QString LayoutImage() const;
    virtual QString MaxImage() const;
    virtual int TextWidthOf(const QString& text) const;
    // Rectangles in client coordinates (see ClientRect), as last laid out.
    virtual QRect LeftMarkRect() const;
    virtual QRect ValueRect() const;
    virtual QRect NumberRect() const;
    virtual QRect RightMarkRect() const;
    virtual QPoint CaretPos() const;
    virtual void UpdateMenu();
    virtual void MenuClick(int tag);

signals:
    void changed();        // OnChange: after every change made by the user
    void clicked();        // OnClick
    void doubleClicked();  // OnDblClick
    void entered();        // OnEnter
    void exited();         // OnExit
    void refused();        // a key was refused (the beep, when ErrorBeep is on)

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

    // Key-down and character handling of the box itself (after the hooks).
    virtual void KeyDown(int key, Qt::KeyboardModifiers mods);
    virtual void KeyPress(QChar ch);
    virtual void DoEnter();
    virtual void DoExit();

    void ErrorSound();
    void CreateEditCaret();
    void UpdateCaret();
    void DestroyEditCaret();

private:
    void ClearValue();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void MenuUndo();
    void Accept(const QString& newValue, bool saveUndo);
    void Relayout();  // after a change of value or look: image, width, repaint, caret
    bool ClipboardHasText() const;
    void UpdateTextMetrics();
    // A mark is shown only beside a value (or fixed zeros).
    QString ShownMark(const QString& mark) const;
    int DrawnWidthOf(const QString& text) const;

    struct Layout {
        int top = 0;
        QRect leftMark, value, number, rightMark;
    };
    Layout ComputeLayout() const;

    TAlignment alignment_ = taRightJustify;
    TVertAlignment vertAlignment_ = vaCenter;
    bool arrowFocusMove_ = false;
    bool autoSelect_ = true;
    bool autoSize_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    bool ctl3D_ = true;
    int topMargin_ = 2, bottomMargin_ = 2, leftMargin_ = 2, rightMargin_ = 2;
    QColor color_;
    QColor fontColor_;
    bool comma_ = true;
    int decimalLength_ = 3;
    int integerLength_ = 9;
    bool decimalFixed_ = false;
    bool integerFixed_ = false;
    QColor disabledColor_;
    bool enterFocusMove_ = false;
    bool errorBeep_ = true;
    bool hideSelection_ = true;
    bool imageCopy_ = false;
    QString leftMark_, rightMark_;
    bool minus_ = true;
    TSaNumEditOptions options_ = eoArrowUp | eoArrowDown;
    bool readOnly_ = false;
    ImeMode imeMode_ = ImeMode::imDontCare;

    QString value_;
    QString image_;
    QString undoValue_;
    bool undoAvailable_ = false;
    bool selected_ = false;
    int textHeight_ = 0;
    int caretWidth_ = 1;
    bool creating_ = true;
    bool dblClicked_ = false;
    QString preedit_;
    int PreeditWidth() const;
    int PreeditShift() const;
    bool caretExists_ = false;
    bool caretShown_ = false;
    QBasicTimer blink_;
    QRect paintedNumber_;
    // DrawnFont() as last worked out, and what it was worked out for.
    struct Fitted {
        QFont font, drawn;
        int room = 0;
        QString left, image, right;
        bool valid = false;
    };
    mutable Fitted fitted_;
    QMenu* menu_ = nullptr;
    QPointer<QMenu> popupMenu_;
};

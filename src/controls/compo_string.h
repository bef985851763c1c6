#pragma once
// TCompoString: watches one control and reports the kana reading of every string committed
// through the input method. The reading is the input method's last pre-edit text made only
// of kana before the commit (the text as typed, before conversion to kanji), given in
// half-width katakana as the input method's reading string always was. A partial commit gets
// the part of that reading the rest of the pre-edit does not claim. The watched control
// still receives every event, and the reading is reported before the control sees the
// commit: a handler must not rewrite the control itself.
//
// What the input method never shows in kana cannot be known: a candidate picked from its
// predictions while the typed reading was shorter gets only the reading typed so far.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class TCompoString : public QObject {
    Q_OBJECT
public:
    explicit TCompoString(QObject* parent = nullptr);
    ~TCompoString() override;

    QWidget* Control() const { return control_; }
    void setControl(QWidget* control);

    // Fired for each committed string whose reading is known, while set.
    std::function<void(TCompoString* sender, const QString& reading)> OnCompositionStr;

    // The kana of a pre-edit or committed text as the reading (half-width katakana), or an
    // empty string when the text holds anything but kana.
    static QString ReadingOf(const QString& text);

signals:
    void compositionStr(const QString& reading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(const QString& reading);
    QPointer<QWidget> control_;
    QString kana_;        // reading of what the composition still holds
    bool owing_ = false;  // committed text whose reading is still inside kana_
};

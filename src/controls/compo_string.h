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
//
// Some input-method front ends deliver a partial commit as two events, back to back: the
// committed text alone (as if the composition had ended), then the rest of the composition.
// The first is reported as a whole commit at once; when the second follows before the event
// loop comes round, that reading is withdrawn and the pair is read as one partial commit.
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
    // Fired when the reading last reported turns out to have covered text the input method
    // is still composing; the handler takes it back, the right reading follows.
    std::function<void(TCompoString* sender, const QString& reading)> OnCompositionStrWithdrawn;

    // The kana of a pre-edit or committed text as the reading (half-width katakana), or an
    // empty string when the text holds anything but kana.
    static QString ReadingOf(const QString& text);
    // The reading of a pre-edit: as ReadingOf, with a last "ｎ" read as "ん", which the input
    // method makes of it when the composition is converted or committed.
    static QString PreeditReadingOf(const QString& preedit);

signals:
    void compositionStr(const QString& reading);
    void compositionStrWithdrawn(const QString& reading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(const QString& commit, const QString& preedit);
    bool continuesCommit(const QString& preedit) const;
    void report(const QString& reading);
    QPointer<QWidget> control_;
    QString kana_;        // reading of what the composition still holds
    bool owing_ = false;  // committed text whose reading is still inside kana_
    QString reported_;    // the last reading reported

    // A commit that emptied the pre-edit, while the rest of a partial commit may still follow
    // in the same delivery; cleared when the event loop comes round or the user acts.
    struct Commit {
        QString text;
        QString kanaBefore;  // kana_ and owing_ as they were before it
        bool owingBefore = false;
        QString reading;     // what was reported for it
    };
    bool freshCommit_ = false;
    Commit fresh_;
};

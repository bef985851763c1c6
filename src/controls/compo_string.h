#pragma once
// TCompoString: watches one control and reports the kana reading of every string committed
// through the input method. The reading is the input method's last pre-edit text made only
// of kana before the commit (the text as typed, before conversion to kanji), given in
// half-width katakana as the input method's reading string always was. The watched control
// still receives every event.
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
    QPointer<QWidget> control_;
    QString lastKana_;
};

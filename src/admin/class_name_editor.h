#pragma once
// The class-name editor of the settings window (tab "部品分類名編集"): the twenty major-class
// names and, per major class, its twenty minor-class names, edited in one memo. A list is
// stored when the user turns to another list, closes the editor or registers the settings.
#include <QWidget>

class QButtonGroup;
class QPlainTextEdit;
class QToolButton;

class ClassNameEditor : public QWidget {
    Q_OBJECT
public:
    explicit ClassNameEditor(QString partsFolder, QWidget* parent = nullptr);

    QPlainTextEdit* BUMON_MEMO = nullptr;
    QToolButton* SpeedButton2 = nullptr;  // 大分類
    QToolButton* SpeedButton3 = nullptr;  // 閉じる
    QToolButton* BUMON(int n) const;      // the minor lists of major class n
    int BUNRUI_EDIT_NO = 0;               // 99 none, 0 major names, 1..20 minor names

    void SpeedButton2Click();
    void BUMONClick(int n);
    void SpeedButton3Click();
    // Stores the open list; false when it could not be written (the user has been told).
    bool BUMON_KAKIDASI();
    void BUMON_YOMIKOMI();
    // What a write of the settings file runs while the memo is shown.
    void saveIfShown();

private:
    QStringList memoLines() const;
    QString folder_;
    QButtonGroup* group_ = nullptr;
};

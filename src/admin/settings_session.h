#pragma once
// What the settings window does with its files, without the window: load, clear and write
// of PRINT.ixi and the named sets, the register command with its PRINT.BAK guard and
// recovery, the set buttons, the choice of the current set when the window opens, the
// change check on close and the window's own SET.ixi. The window keeps its controls in
// `values` through the two hooks; every message goes through the dialog service.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <functional>

#include "admin/print_settings_file.h"

namespace printset {

// What the settings change in the slip window while the settings window is open.
struct SlipWindowLinks {
    std::function<void(int col, const QString& title)> setGridTitle;     // row 0 of SG1
    std::function<void(int kind, const QString& caption)> setCaption;    // kinds 1..6
    std::function<void(bool on)> setRiekiMode;                           // RIEKI_MODE, title of column 11
};

class SettingsSession {
public:
    SettingsSession(QString settingsFolder, SlipWindowLinks links);

    // The window's controls. `pull` copies the controls into `values` before anything is
    // written or compared; `push` shows `values` after a load or a clear.
    Values values;
    std::function<void()> pull;
    std::function<void()> push;
    // The class-name editor's save when it shows its list (run after every write but the
    // comparison scratch file); false keeps the list on screen.
    std::function<void()> saveClassEditor;
    // Writes a file whole; tests replace it to make a write fail.
    static std::function<bool(const QString& path, const QByteArray& bytes)> writeFile;

    QString path(const QString& name) const;
    static QString setFileName(int n) { return QString::number(n) + QStringLiteral("_PRINT2.ixi"); }

    // YOMIKOMI, ALL_CLEAR and SET_TOUROKU. SET_TOUROKU returns false when the file could not
    // be written; the user has then been told, and nothing was deleted.
    void YOMIKOMI(const QString& name);
    void ALL_CLEAR();
    bool SET_TOUROKU(const QString& name);

    // The register command (登録).
    void SpeedButton16Click();
    // Set button n (設定１ … 設定５).
    void SBClick(int n);
    // Offers to save the window into the current set when they differ.
    void SET_BTN_SELECT();
    // The current set at the first activation; ends the initialising state.
    void chooseCurrentSet();
    // The change check on close.
    void HENKOU_CHK();

    static bool FILE_COMPARE(const QString& first, const QString& second);
    static bool COPY_FILE(const QString& source, const QString& target);

    int current() const { return current_; }
    bool initialising() const { return initialising_; }
    void setInitialising(bool on) { initialising_ = on; }

    // SET.ixi: geometry and the current set, written when the window closes.
    bool writeSetIxi(const QRect& geometry) const;

private:
    void applyToSlipWindow(bool fromLoad);
    void recover(const QString& name);
    // Removes what a killed register left beside any of the files a register writes.
    void clearWriteLeftovers() const;
    bool writeScratch(const QString& name, const QByteArray& bytes);
    QByteArray currentBytes();

    QString folder_;
    SlipWindowLinks links_;
    int current_ = 0;
    bool initialising_ = true;
    // Whether the register under way wrote PRINT.BAK from the PRINT.ixi it is replacing.
    bool guardFresh_ = false;
};

}  // namespace printset

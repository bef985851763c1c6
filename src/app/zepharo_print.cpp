// Printing the slip: the layouts read the slip from the window's controls through one plain
// record, never from the database.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

#include "app/zepharo.h"
#include "platform/string_grid.h"
#include "print/preview.h"
#include "print/preview_senders.h"
#include "print/form2.h"
#include "print/slip24.h"
#include "print/slip36.h"
#include "print/slipset/slipset_run.h"
#include "print/slipset/slipset_state.h"
#include "print/slip_print_data.h"

// The record carries the slip's controls, its totals, the grid rows and the logo as they stand
// when this is called.
SlipPrintData TZEPHARO::slipPrintData() const {
    SlipPrintData d;
    d.settingsFolder = CALL_MYDOC_PATH();
    // The print settings are loaded again on each call, so an edited settings file takes effect at
    // the next print.
    d.settings = PrintSettings::load(d.settingsFolder);
    d.OLD_NUM = OLD_NUM->text();
    d.Bangou = Bangou->text();
    d.DTP1 = DTP1->date();
    d.DATE_CHECK = DATE_CHECK->isChecked();
    d.YUBIN = YUBIN->text();
    d.ADD1 = ADD1->text();
    d.ADD2 = ADD2->text();
    d.NAME1 = NAME1->text();
    d.NAME2 = NAME2->text();
    d.KEISYOU = KEISYOU->currentText();
    d.NOUHIN = NOUHIN->isChecked();
    d.SEIKYUU = SEIKYUU->isChecked();
    d.JURYOU = JURYOU->isChecked();
    d.HIKAE = HIKAE->isChecked();
    d.HATYUU = HATYUU->isChecked();
    d.IRAI = IRAI->isChecked();
    d.HATYUU_CAPTION = HATYUU->text();
    d.IRAI_CAPTION = IRAI->text();
    d.SOTOZEI = SOTOZEI->isChecked();
    d.UTIZEI = UTIZEI->isChecked();
    d.HIKAZEI = HIKAZEI->isChecked();
    d.HASUU_MODE = std::uint8_t(HASUU_MODE);
    d.ZERO_PRINT = ZERO_PRINT;
    d.Sunpou = Sunpou->isChecked();
    d.SUM_GOUKEI = SUM_GOUKEI;
    d.SUM_KAZEI = SUM_KAZEI;
    d.SUM_ZEI = SUM_ZEI;
    d.SUM_ZEINUKI = SUM_ZEINUKI;
    d.SUM_GENKA = SUM_GENKA;
    d.setGrid(*SG1);
    d.LAST_GYO = LAST_GYO;
    d.LOGO_PIC = logo();
    return d;
}

void TZEPHARO::wirePrinting() {
    // `::PRINT24` names the free function. The plain name would find this member, which shadows
    // it. Every entry point here builds its snapshot with slipPrintData() only when it runs, so
    // what prints is the window as it is at that moment.
    PRINT24 = [this] { ::PRINT24(slipPrintData()); };
    // Preview variants also hand over PP1. Every variant gets the address of the window's own
    // PRN_CANCEL, so the layout works on that member and not on a copy.
    PP_PRINT24 = [this] { ::PP_PRINT24(slipPrintData(), PP1, &PRN_CANCEL); };
    // The slip sets also read the A5 box, which A5 printing ticks.
    auto slipSet = [this] {
        // Built afresh on each call: the A5 state is read now, and tickA5 lets the layout tick the
        // window's A5 box itself.
        SlipSetInput in;
        in.data = slipPrintData();
        in.A5 = A5->isChecked();
        in.tickA5 = [this] { A5->setChecked(true); };
        return in;
    };
    // slipSet is captured by value, but it holds only `this`, so each call still reads the live
    // window.
    PRINTA4 = [this, slipSet] { ::PRINTA4(slipSet(), &PRN_CANCEL); };
    PRINT7 = [this, slipSet] { ::PRINT7(slipSet(), &PRN_CANCEL); };
    PP_PRINTA4 = [this, slipSet] { ::PP_PRINTA4(slipSet(), PP1, &PRN_CANCEL); };
    PP_PRINT7 = [this, slipSet] { ::PP_PRINT7(slipSet(), PP1, &PRN_CANCEL); };
    PRINT36 = [this] { ::PRINT36(slipPrintData(), &PRN_CANCEL); };
    PP_PRINT36 = [this] { ::PP_PRINT36(slipPrintData(), PP1, &PRN_CANCEL); };
    // SGD has 12 columns and 1 row, and the window as its parent. SYOKEI_MAKE hands it to the free
    // function together with SG1.
    SGD = new StringGrid(12, 1, this);
    PRINT_SEQ = [this](StringGrid* g) { ::PRINT_SEQ(slipPrintData(), *g, &PRN_CANCEL); };
    PP_PRINT_SEQ = [this](StringGrid* g) { ::PP_PRINT_SEQ(slipPrintData(), *g, PP1, &PRN_CANCEL); };
    SYOKEI_MAKE = [this] { return ::SYOKEI_MAKE(*SG1, *SGD); };
    RUI_CHK = [this] { return ::RUI_CHK(*SG1); };
    showPreview = [this] { preview::ShowPreview(preview::ROOT, CALL_MYDOC_PATH()); };
    PreviewSender root;
    // The preview gets the addresses of PP1, PREV_PAGE and PREV_ZOOM, so it works on these members
    // directly. FUUTOU_PREV goes through a lambda, so it is read each time it is asked for.
    root.PP1 = &PP1;
    root.PREV_PAGE = &PREV_PAGE;
    root.PREV_ZOOM = &PREV_ZOOM;
    root.FUUTOU_PREV = [this] { return FUUTOU_PREV; };
    root.print = [this] {
        // The routine set is built when print runs. The PRINT_RYOSYUU, FUUTOU and similar
        // functions in force at that moment are the ones used.
        preview::RootPrintRoutines r;
        r.RYOSYUU_PREV = [this] { return RYOSYUU_PREV; };
        r.FUUTOU_PREV = [this] { return FUUTOU_PREV; };
        r.PRINT_RYOSYUU = PRINT_RYOSYUU;
        r.PRINT_RYOSYUU_S = PRINT_RYOSYUU_S;
        r.FUUTOU = FUUTOU;
        r.FUUTOU3 = FUUTOU3;
        r.printSlip = [this] { printSlipFromPreview(); };
        preview::RootPrint(CALL_MYDOC_PATH(), r);
    };
    // Registered under preview::ROOT, the same key that showPreview opens.
    preview::registerSender(preview::ROOT, root);
}

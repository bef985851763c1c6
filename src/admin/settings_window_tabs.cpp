// The controls of the settings window: the set strip and its six tabs.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/class_name_editor.h"
#include "admin/parts_files.h"
#include "admin/settings_window.h"
#include "platform/canvas.h"
#include "platform/cp932.h"
#include "store/gateway.h"

namespace {
// Shorthands for the tables below: label makes a plain caption, and u turns the UTF-8 literals
// into QString.
QLabel* label(const QString& text, QWidget* parent = nullptr) { return new QLabel(text, parent); }
QString u(const char* t) { return QString::fromUtf8(t); }
}  // namespace

// Every text box is registered under its name in controls_ so pull and push reach it. It also gets
// the "entry" highlight and the window's Enter handling.
QLineEdit* TSetHanyou::textBox(const QString& name, int bytes) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setProperty("entry", true);
    e->installEventFilter(this);
    if (bytes > 0) {
        // The box takes at most so many CP932 bytes of typing.
        connect(e, &QLineEdit::textEdited, this, [e, bytes](const QString& t) {
            if (cp932::byteLength(t) > bytes) e->setText(cp932::leftBytes(t, bytes));
        });
    }
    controls_.insert(name, e);
    return e;
}

QSpinBox* TSetHanyou::numberBox(const QString& name) {
    auto* s = new QSpinBox;
    s->setObjectName(name);
    // The range comes from the control's KeyDef when printset knows the name, otherwise
    // -5000..5000. Number boxes get no "entry" property, so they do not turn yellow.
    const printset::KeyDef* d = printset::findControl(name);
    s->setRange(d ? d->lo : -5000, d ? d->hi : 5000);
    s->installEventFilter(this);
    controls_.insert(name, s);
    return s;
}

QWidget* TSetHanyou::tenthsBox(const QString& name) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // The label starts at "0" and follows the spin box only through valueChanged. That signal does
    // not fire when a value is set to what it already holds.
    auto* shown = new QLabel(QStringLiteral("0"));
    shown->setObjectName(name + QStringLiteral("_mm"));
    shown->setMinimumWidth(40);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* s = numberBox(name);
    // This overrides the KeyDef range numberBox just set; the width below fits "-3000" plus 20
    // pixels.
    s->setRange(-300, 300);
    // The up-down holds tenths; the box beside it shows millimetres.
    s->setFixedWidth(20 + s->fontMetrics().horizontalAdvance(QStringLiteral("-3000")));
    connect(s, &QSpinBox::valueChanged, shown, [shown](int v) { shown->setText(printset::tenthsText(v)); });
    // The label is kept by name in tenthsLabels_, alongside the spin box in controls_.
    tenthsLabels_.insert(name, shown);
    row->addWidget(shown);
    row->addWidget(s);
    row->addWidget(label(QStringLiteral("mm")));
    return holder;
}

// No event filter is installed, so Enter on a tick box is left to the dialog.
QCheckBox* TSetHanyou::tickBox(const QString& name, const QString& caption) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    controls_.insert(name, c);
    return c;
}

QLabel* TSetHanyou::swatch(const QString& name) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setFixedSize(40, 20);
    // The colour property is what marks a widget as a colour control for pull and push. A swatch
    // takes no clicks unless a caller installs the filter on it.
    l->setProperty("colour", 0);
    controls_.insert(name, l);
    return l;
}

// The button gets name + "_BTN" while the swatch carries the control name itself. autoDefault is
// off so Enter does not press it.
QWidget* TSetHanyou::colourButton(const QString& name, const QString& caption, const QString& question) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* b = new QPushButton(caption);
    b->setObjectName(name + QStringLiteral("_BTN"));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, name, question] { pickColour(name, question); });
    row->addWidget(b);
    row->addWidget(swatch(name));
    row->addStretch();
    return holder;
}

// The face box is read-only; the face changes only through a click, which the filter installed by
// textBox turns into pickFace(name).
QLineEdit* TSetHanyou::faceBox(const QString& name) {
    QLineEdit* e = textBox(name);
    e->setReadOnly(true);
    e->setProperty("clickAction", QStringLiteral("face"));
    e->setProperty("clickArg", name);
    return e;
}

// Same pattern as faceBox, but a click opens the bitmap picker for this box.
QLineEdit* TSetHanyou::fileBox(const QString& name) {
    QLineEdit* e = textBox(name);
    e->setReadOnly(true);
    e->setProperty("clickAction", QStringLiteral("bitmap"));
    e->setProperty("clickArg", name);
    return e;
}

// widgetResizable lets the page grow with the tab and scroll only when the tab is smaller than the
// page.
QWidget* TSetHanyou::scrolled(QWidget* content) {
    auto* area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    return area;
}

void TSetHanyou::buildStrip() {
    // A white strip holding the set name and the five set buttons.
    auto* strip = new QWidget(this);
    strip->setAutoFillBackground(true);
    QPalette p = strip->palette();
    p.setColor(QPalette::Window, Qt::white);
    strip->setPalette(p);
    auto* row = new QHBoxLayout(strip);
    row->addWidget(label(u("[ 設定名 ]")));
    // The set name takes at most 100 bytes.
    QLineEdit* name = textBox(QStringLiteral("SET_NAME"), 100);
    name->setToolTip(u("プリンタ名等を適当に入力してください。"));
    row->addWidget(name, 1);
    sets_ = new QButtonGroup(this);
    sets_->setExclusive(true);
    const char* captions[5] = {"設定１", "設定２", "設定３", "設定４", "設定５"};
    // Ids 1..5 are the set numbers used by SB() and showSet; set 1 starts checked.
    for (int n = 1; n <= 5; ++n) {
        auto* b = new QToolButton(strip);
        b->setObjectName(QStringLiteral("SB%1").arg(n));
        b->setText(u(captions[n - 1]));
        b->setCheckable(true);
        b->setChecked(n == 1);
        sets_->addButton(b, n);
        row->addWidget(b);
        // After the session handles the click, the strip shows the session's current set, which
        // need not be n. So a refused switch puts the check back where it was.
        connect(b, &QToolButton::clicked, this, [this, n] {
            session_->SBClick(n);
            showSet(session_->current());
        });
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(strip);
}

void TSetHanyou::buildTabs() {
    // Tab order fixes the indices used elsewhere: 0 is the company tab, 2 the class editor, 5 tax
    // and fiscal year.
    tabs_ = new QTabWidget(this);
    tabs_->addTab(scrolled(tabCompany()), u("自社名印刷項目"));
    tabs_->addTab(scrolled(tabCaptions()), u("項目名・振込先"));
    classEditor = new ClassNameEditor(parts::partsFolder(setup_.settingsFolder));
    tabs_->addTab(classEditor, u("部品分類名編集"));
    tabs_->addTab(scrolled(tabFonts()), u("フォント＆色設定"));
    tabs_->addTab(scrolled(tabFrames()), u("太さ・位置・住所枠他"));
    tabs_->addTab(scrolled(tabTax()), u("消費税・領収証他"));
    // Coming back to the first tab puts the cursor in TEXT1.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0) control(QStringLiteral("TEXT1"))->setFocus();
    });
}

QWidget* TSetHanyou::tabCompany() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    // Row 0 holds the note and the column headings; the nine item rows follow from row 1.
    g->addWidget(label(u("未使用の項目は他に転用できます。")), 0, 0, 1, 2);
    const char* heads[] = {"印字位置→", "mm右へ", "mm下へ", "フォント名", "ﾌｫﾝﾄｻｲｽﾞ"};
    for (int i = 0; i < 5; ++i) g->addWidget(label(u(heads[i])), 0, 2 + i);
    struct Row {
        const char* caption;
        const char* text;
        const char* right;
        const char* down;
        const char* face;  // nullptr: the face of the row above ("〃")
        const char* size;
    };
    // Each row has a caption, a 100-byte text box, right and down offsets, a face box (or a "〃"
    // label when face is nullptr), and a size box.
    const Row rows[] = {
        {"テキスト①", "TEXT1", "TEXT1_LEFT", "TEXT1_UP", "TXT1_FONT", "CenterEdit1"},
        {"テキスト②", "TEXT2", "TEXT2_LEFT", "TEXT2_UP", nullptr, "CenterEdit2"},
        {"社  名", "K_NAME", "nameLeft", "nameUp", "K_NAME_FONT", "CenterEdit3"},
        {"支店等", "siten", "sitenLeft", "sitenUp", "SITEN_FONT", "CenterEdit4"},
        {"〒", "ubin", "ubinLeft", "ubinUp", "UBIN_FONT", "CenterEdit5"},
        {"住所", "add1", "addLeft", "addUp", nullptr, "CenterEdit6"},
        {"住所２", "add2", "add2Left", "add2Up", nullptr, "CenterEdit7"},
        {"ＴＥＬ/FAX", "tel", "telLeft", "telUp", nullptr, "CenterEdit8"},
        {"メール", "fax", "faxLeft", "faxUp", nullptr, "CenterEdit9"},
    };
    int r = 1;
    for (const Row& row : rows) {
        g->addWidget(label(u(row.caption)), r, 0);
        g->addWidget(textBox(u(row.text), 100), r, 1, 1, 2);
        g->addWidget(numberBox(u(row.right)), r, 3);
        g->addWidget(numberBox(u(row.down)), r, 4);
        g->addWidget(row.face ? static_cast<QWidget*>(faceBox(u(row.face))) : label(u("〃")), r, 5);
        QSpinBox* size = numberBox(u(row.size));
        g->addWidget(size, r, 6);
        // The CenterEdit2 size box is hidden but stays registered, so its value still goes through
        // pull and push.
        if (QString::fromUtf8(row.size) == QLatin1String("CenterEdit2")) size->hide();
        ++r;
    }
    control(QStringLiteral("K_NAME"))->setToolTip(u("社名フォントサイズは単独で変更できます。"));
    control(QStringLiteral("ubin"))->setToolTip(u("先頭に”〒”or”郵便番号”を付加してください。"));
    control(QStringLiteral("tel"))->setToolTip(u("先頭に”TEL”or”電話”を付加してください。"));
    control(QStringLiteral("TEXT2"))->setToolTip(u("テキスト①と、どちらか長い方で均等割付けします。"));
    control(QStringLiteral("fax"))->setToolTip(u("先頭に”FAX”を付加してください。メールアドレス等にも転用できます。"));
    control(QStringLiteral("TEXT1"))->setToolTip(u("公共事業体の指定番号等を入力します。"));
    control(QStringLiteral("siten"))->setToolTip(u("不要な場合は他に転用できます。"));
    control(QStringLiteral("add2"))->setToolTip(u("不要な場合は他に転用できます。"));

    struct Offset {
        const char* caption;
        const char* control;
        const char* dir;
    };
    // Each block fills one row with caption and box pairs from column 2. With a note, the note
    // goes on the next row and r advances by 2. After the nine rows r is 10: the first block takes
    // rows 10 and 11, and the next three take rows 12, 13 and 14, leaving the logo row at 15.
    auto block = [&](const char* head, std::initializer_list<Offset> items, const char* note = nullptr) {
        g->addWidget(label(u(head)), r, 0, 1, 2);
        int c = 2;
        for (const Offset& o : items) {
            g->addWidget(label(u(o.caption) + QStringLiteral(" ") + u(o.dir)), r, c++);
            g->addWidget(numberBox(u(o.control)), r, c++);
        }
        if (note) g->addWidget(label(u(note)), r + 1, 2, 1, 6);
        r += note ? 2 : 1;
    };
    block("５・７行印刷時の↓",
          {{"全体の印字位置", "MIGI", "mm右へ"}, {"上半分上端位置", "CenterEdit24", "mm下へ"},
           {"下半分上端位置", "CenterEdit35", "mm下へ"}},
          "←A4用紙に上下二段に伝票を印刷する場合の位置設定です。");
    block("２４・３６行印刷時の↓", {{"", "CenterEdit22", "mm右へ"}, {"", "CenterEdit25", "mm下へ"}});
    block("明細請求書印刷時の↓", {{"", "CenterEdit23", "mm右へ"}, {"", "CenterEdit26", "mm下へ"}});
    block("領収証印刷時の↓",
          {{"", "CenterEdit17", "mm右へ"}, {"上半分上端位置", "CenterEdit18", "mm下へ"},
           {"下半分上端位置", "CenterEdit12", "mm下へ"}});

    auto* logoFrame = new QFrame;
    logoFrame->setFrameShape(QFrame::Box);
    logoFrame->setToolTip(u("ロゴマーク印字を解除します。"));
    auto* logoRow = new QHBoxLayout(logoFrame);
    QLabel* logoLabel = label(u("ロゴマークファイル"));
    logoLabel->setObjectName(QStringLiteral("Label91"));
    // Both the label and the frame get the clear-logo properties and the filter.
    for (QWidget* w : {static_cast<QWidget*>(logoLabel), static_cast<QWidget*>(logoFrame)}) {
        w->setProperty("clickAction", QStringLiteral("empty"));
        w->setProperty("clickArg", QStringLiteral("LOGO_NAME"));
        w->setProperty("clickQuestion", u("ロゴマークを印刷しないようにします。"));
        w->installEventFilter(this);
    }
    // The frame answers the right button only.
    logoFrame->setProperty("clickAction", QVariant());
    // With clickAction empty, the filter lets left releases on the frame pass. contextArg makes a
    // right click ask and clear LOGO_NAME, while the label keeps its left-click clear.
    logoFrame->setProperty("contextArg", QStringLiteral("LOGO_NAME"));
    logoRow->addWidget(logoLabel);
    g->addWidget(logoFrame, r, 0, 1, 2);
    // LOGO_NAME shows the bitmap path; clicking it opens the bitmap picker.
    g->addWidget(fileBox(QStringLiteral("LOGO_NAME")), r, 2, 1, 3);
    g->addWidget(label(u("ロゴマーク印字位置 mm右へ")), r, 5);
    g->addWidget(numberBox(QStringLiteral("LOGO_LEFT")), r, 6);
    ++r;
    g->addWidget(label(u("mm下へ")), r, 5);
    g->addWidget(numberBox(QStringLiteral("LOGO_UP")), r, 6);
    ++r;
    g->addWidget(label(u("位置の数値は「正」の数値は右か下に「負」の数値は左か上へ移動します。")), r, 0, 1, 7);
    // The footnote sits at row 17 and this stretch row at 18, keeping the rows packed at the top.
    g->setRowStretch(r + 1, 1);
    return page;
}

QWidget* TSetHanyou::tabCaptions() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    int r = 0;
    // Puts a caption and its box on row r at col and col + 1. Callers advance r themselves, so two
    // calls can share a row.
    auto line = [&](int col, const char* caption, QWidget* box) {
        g->addWidget(label(u(caption)), r, col);
        g->addWidget(box, r, col + 1);
    };
    g->addWidget(label(u("項目名の変更")), r++, 0);
    line(0, "品　　　名＝", textBox(QStringLiteral("HINMEI"), 100));
    ++r;
    line(0, "形状・寸法＝", textBox(QStringLiteral("SUNPOU"), 50));
    line(2, "印刷幅 mm", numberBox(QStringLiteral("CenterEdit10")));
    line(4, "請求明細書印刷幅 mm", numberBox(QStringLiteral("CenterEdit11")));
    ++r;
    g->addWidget(label(u("タイトルの変更")), r++, 0);
    const std::pair<const char*, const char*> titles[] = {
        {"数　量 ＝", "KAZU_TXT"},   {"単　位 ＝", "TANI_TXT"},   {"単　価 ＝", "TANKA_TXT"},
        {"金　額 ＝", "KIN_TXT"},    {"納品書 ＝", "NOHIN_TXT"},  {"請求書 ＝", "SEQ_TXT"},
        {"受領書 ＝", "JURYO_TXT"},  {"伝票控 ＝", "HIKAE_TXT"},  {"発注書 ＝", "CYUMON_TXT"},
        {"見積依頼書 ＝", "IRAI_TXT"}, {"合計明細請求書 ＝", "MEISAI_TXT"}, {"合計明細請求書(控) ＝", "MEISAI_H_TXT"}};
    for (int i = 0; i < 12; ++i) {
        // A title box's byte limit is its KeyDef's lo, or 20 when printset has no definition.
        // Entry i goes to row r + i / 2, column (i % 2) * 2; for example, i = 5 lands on row r +
        // 2, columns 2 and 3.
        const auto* d = printset::findControl(u(titles[i].second));
        g->addWidget(label(u(titles[i].first)), r + i / 2, (i % 2) * 2);
        g->addWidget(textBox(u(titles[i].second), d ? d->lo : 20), r + i / 2, (i % 2) * 2 + 1);
    }
    // The twelve titles took six rows.
    r += 6;
    g->addWidget(label(u("振　込　先")), r++, 0);
    // Example captions over the bank, account and holder columns.
    g->addWidget(label(u("○○銀行　○○支店")), r, 1);
    g->addWidget(label(u("例：普通　１２３４５６７８")), r, 3);
    g->addWidget(label(u("カ）○○○○")), r, 5);
    ++r;
    // Each row pairs the first account's field with the second account's at column 2.
    line(0, "金融機関名 ＝", textBox(QStringLiteral("KINYUU"), 100));
    line(2, "金融機関名2 ＝", textBox(QStringLiteral("KINYUU2"), 100));
    ++r;
    line(0, "口座番号　＝", textBox(QStringLiteral("KOUZA"), 100));
    line(2, "口座番号2　＝", textBox(QStringLiteral("KOUZA2"), 100));
    ++r;
    line(0, "口座名義　＝", textBox(QStringLiteral("MEIGI"), 100));
    line(2, "口座名義2　＝", textBox(QStringLiteral("MEIGI2"), 100));
    g->setRowStretch(r + 1, 1);
    return page;
}

QWidget* TSetHanyou::tabFonts() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    int r = 0;
    g->addWidget(label(u("印刷フォント設定")), r, 0);
    g->addWidget(label(u("フォント名")), r, 1);
    g->addWidget(label(u("サイズ")), r, 2);
    ++r;
    struct FontRow {
        const char* caption;
        const char* hint;
        const char* face;
        const char* size;
    };
    const FontRow fonts[] = {
        {"固定文字フォント", "印刷時の社名などのフォントを設定します。", "KOTEI_FONT", "KOTEI_SIZE"},
        {"データ文字フォント", "印刷時の品名や単位などのフォントを設定します。", "DATA_FONT", "DATA_SIZE"},
        {"数値フォント", "印刷時の数量や金額のフォントを設定します。", "SUUTI_FONT", "SUUTI_SIZE"},
    };
    // Face and size are read-only line edits, and the size is not a spin box, because pickFont
    // casts both to QLineEdit; only the button changes them.
    for (const FontRow& f : fonts) {
        auto* b = new QPushButton(u(f.caption));
        b->setAutoDefault(false);
        b->setToolTip(u(f.hint));
        const QString face = u(f.face), size = u(f.size);
        connect(b, &QPushButton::clicked, this, [this, face, size] { pickFont(face, size); });
        g->addWidget(b, r, 0);
        QLineEdit* faceEdit = textBox(face);
        faceEdit->setReadOnly(true);
        g->addWidget(faceEdit, r, 1);
        QLineEdit* sizeEdit = textBox(size);
        sizeEdit->setReadOnly(true);
        g->addWidget(sizeEdit, r, 2);
        // The KOTEI_SIZE box is hidden but still registered.
        if (size == QLatin1String("KOTEI_SIZE")) sizeEdit->hide();
        ++r;
    }
    g->addWidget(label(u("顧客名・宛先などのフォントサイズ→")), r, 0, 1, 2);
    g->addWidget(numberBox(QStringLiteral("CenterEdit30")), r++, 2);
    // On this tab the colour pickers are buttons; the swatch beside each only shows the colour.
    g->addWidget(colourButton(QStringLiteral("SYOKEI_IRO"), u("明細請求書の「伝票小計」色"),
                              u("印刷時の請求明細書「伝票小計」色を設定します。")),
                 r++, 0, 1, 3);
    g->addWidget(label(u("印刷色設定")), r++, 0);
    const char* colours[][3] = {
        {"DATA_IRO", "データ文字色", "印刷時の品名・金額などの色を設定します。"},
        {"SEQ_IRO", "請求書色", "印刷時の請求書の色を設定します。"},
        {"NOHIN_IRO", "納品書色", "印刷時の納品書の色を設定します。"},
        {"JURYO_IRO", "受領書色", "印刷時の受領書色を設定します。"},
        {"HIKAE_IRO", "伝票控色", "印刷時の伝票(控)の色を設定します。"},
        {"CYUMON_IRO", "発注書色", "印刷時の発注書色を設定します。"},
        {"IRAI_IRO", "見積依頼書色", "印刷時の見積依頼書色を設定します。"},
        {"RYOSYUU_IRO", "領収証色", "印刷時の領収証色を設定します。"},
        {"RYOSYUU_H_IRO", "領収証控え色", "印刷時の領収証(控)色を設定します。"},
        {"MEISAI_IRO", "明細請求書色", "印刷時の請求明細書色を設定します。"},
        {"MEISAI_H_IRO", "明細請求控え", "印刷時の請求明細書控え色を設定します。"},
    };
    // Eleven colours go two to a row. i = 10 sits on row r + 5, column 0, so the stretch row goes
    // at r + 6.
    for (int i = 0; i < 11; ++i)
        g->addWidget(colourButton(u(colours[i][0]), u(colours[i][1]), u(colours[i][2])), r + i / 2, (i % 2) * 2, 1, 2);
    g->setRowStretch(r + 6, 1);
    return page;
}

QWidget* TSetHanyou::tabFrames() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    int r = 0;
    // Same caption and box placing as in tabCaptions, plus an optional trailing label at col + 2.
    auto line = [&](const char* caption, QWidget* box, const char* after = nullptr, int col = 0) {
        g->addWidget(label(u(caption)), r, col);
        g->addWidget(box, r, col + 1);
        if (after) g->addWidget(label(u(after)), r, col + 2);
    };
    line("枠太さ", numberBox(QStringLiteral("KIN_WAKU")));
    line("角の丸み", numberBox(QStringLiteral("MARU")), nullptr, 3);
    ++r;
    g->addWidget(label(u("同じ太さでもプリンタの機種により\n印刷される太さが異なります。\n印刷して確認してください。")), r++, 0, 1, 4);
    line("切り取り線位置", tenthsBox(QStringLiteral("CenterEdit14")), "下へ");
    ++r;
    g->addWidget(label(u("住所枠など")), r++, 0);
    g->addWidget(tickBox(QStringLiteral("JUSYO_WAKU_CHK"), u("住所枠印刷する")), r, 0, 1, 2);
    g->addWidget(tickBox(QStringLiteral("MADO_CHK"), u("住所枠を窓付き封筒用にする")), r++, 2, 1, 3);
    line("住所枠印刷位置", numberBox(QStringLiteral("CenterEdit27")), "mm 右へ");
    line("明細請求書住所枠印刷位置", numberBox(QStringLiteral("CenterEdit31")), "mm 右へ", 3);
    ++r;
    line("住所枠印刷高さ", numberBox(QStringLiteral("CenterEdit28")), "mm 高く");
    line("住所文字印刷位置", numberBox(QStringLiteral("CenterEdit29")), "mm 下へ", 3);
    ++r;
    g->addWidget(label(u("住所枠位置・住所枠高さ・住所文字位置などは「住所枠を窓付き封筒用にする」をチェックすると有効になります。")),
                 r++, 0, 1, 6);
    g->addWidget(label(u("封筒関係")), r++, 0);
    g->addWidget(tickBox(QStringLiteral("JISYA_CHK"), u("封筒自社名印刷する。")), r, 0, 1, 2);
    g->addWidget(tickBox(QStringLiteral("SANGOU"), u("プリンタの用紙設定を封筒長形３号で印刷する。")), r++, 2, 1, 4);
    auto* jisyaLabel = label(u("自社名フォント色"));
    const QString jisyaQ = u("封筒自社名の色を設定します。");
    QLabel* jisya = swatch(QStringLiteral("JISYA_COLOR"));
    // Here the label and the swatch themselves take the click: either one asks the question and
    // opens the colour picker for JISYA_COLOR.
    for (QWidget* w : {static_cast<QWidget*>(jisyaLabel), static_cast<QWidget*>(jisya)}) {
        w->setProperty("clickAction", QStringLiteral("colour"));
        w->setProperty("clickArg", QStringLiteral("JISYA_COLOR"));
        w->setProperty("clickQuestion", jisyaQ);
        w->installEventFilter(this);
    }
    g->addWidget(jisyaLabel, r, 0);
    g->addWidget(jisya, r++, 1);
    line("宛先位置 右へ", numberBox(QStringLiteral("CenterEdit19")));
    line("下へ", numberBox(QStringLiteral("CenterEdit32")), nullptr, 3);
    ++r;
    line("自社名位置 右へ", numberBox(QStringLiteral("CenterEdit33")));
    line("下へ", numberBox(QStringLiteral("CenterEdit34")), nullptr, 3);
    ++r;
    g->addWidget(tickBox(QStringLiteral("PANCH_CHK"), u("パンチ穴用中心補助線印刷する")), r++, 0, 1, 3);
    line("パンチ穴用中央線位置", tenthsBox(QStringLiteral("CenterEdit15")), "５・７行印刷の上側");
    ++r;
    line("パンチ穴用中央線位置２", tenthsBox(QStringLiteral("CenterEdit20")), "５・７行印刷の下側");
    ++r;
    line("パンチ穴用中央線位置３", tenthsBox(QStringLiteral("CenterEdit21")), "２４・３６行印刷の場合");
    g->setRowStretch(r + 1, 1);
    return page;
}

QWidget* TSetHanyou::tabTax() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    int r = 0;
    g->addWidget(label(u("会計年度を設定")), r++, 0);
    // DTP_BEGIN is a public member created here and used by the constructor and FormActivate, so
    // buildTabs must run before either.
    DTP_BEGIN = new QDateEdit;
    DTP_BEGIN->setObjectName(QStringLiteral("DTP_BEGIN"));
    DTP_BEGIN->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DTP_BEGIN->setCalendarPopup(true);
    DTP_BEGIN->setProperty("entry", true);
    DTP_BEGIN->installEventFilter(this);
    // Key presses go to the date edit's inner line edit, so the filter is installed there too.
    if (QLineEdit* inner = DTP_BEGIN->findChild<QLineEdit*>()) inner->installEventFilter(this);
    DTP_END = new QLineEdit;
    DTP_END->setObjectName(QStringLiteral("DTP_END"));
    DTP_END->setReadOnly(true);
    // DTP_END is read-only and follows DTP_BEGIN through dbadmin::fiscalEnd.
    connect(DTP_BEGIN, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        DTP_END->setText(dbadmin::fiscalEnd(d).toString(QStringLiteral("yyyy/MM/dd")));
    });
    g->addWidget(DTP_BEGIN, r, 0);
    g->addWidget(label(u("から")), r, 1);
    g->addWidget(DTP_END, r, 2);
    g->addWidget(label(u("まで")), r++, 3);
    auto* fiscal = new QPushButton(u("会計年度設定登録ボタン"));
    fiscal->setObjectName(QStringLiteral("SpeedButton20"));
    fiscal->setAutoDefault(false);
    // Does nothing without a database. Otherwise it registers the start through a gateway tagged
    // "SET", letting the admin code move DTP_BEGIN and report through fiscalRegistered.
    connect(fiscal, &QPushButton::clicked, this, [this] {
        if (!setup_.db) return;
        store::SqlGateway gw(setup_.db, QStringLiteral("SET"));
        dbadmin::FiscalLinks l;
        l.moved = [this](const QDate& d) { DTP_BEGIN->setDate(d); };
        l.registered = setup_.fiscalRegistered;
        dbadmin::SpeedButton20Click(gw, DTP_BEGIN->date(), l);
    });
    g->addWidget(fiscal, r, 0);
    g->addWidget(label(u("↑会計年度の設定を変更したらクリックする。")), r++, 1, 1, 3);

    // There are two columns of tick boxes: the left one at column 0 from this row, and the right
    // one at column 4 from the same row after r is reset.
    const int firstColumnRow = r;
    // Each tick spans four columns of its own row and advances r.
    auto tick = [&](const char* name, const char* caption, int col) {
        g->addWidget(tickBox(u(name), u(caption)), r++, col, 1, 4);
    };
    tick("HEISEI", "西暦印字する", 0);
    tick("ZERO_CHK", "ゼロ（0）の印字する", 0);
    tick("SMALL_RYO_CHK", "領収証小さいサイズにする", 0);
    tick("CROSS_CHK", "小さい領収証模様をクロスにする", 0);
    auto* ryoLabel = label(u("小さい領収証の模様の色"));
    QLabel* ryo = swatch(QStringLiteral("RYO_COLOR"));
    for (QWidget* w : {static_cast<QWidget*>(ryoLabel), static_cast<QWidget*>(ryo)}) {
        w->setProperty("clickAction", QStringLiteral("colour"));
        w->setProperty("clickArg", QStringLiteral("RYO_COLOR"));
        w->setProperty("clickQuestion", u("領収証の色を設定します。"));
        w->installEventFilter(this);
    }
    g->addWidget(ryoLabel, r, 0);
    g->addWidget(ryo, r++, 1);
    tick("RYO_HIKAE_CHK", "領収証模様控えは印刷しない", 0);
    g->addWidget(label(u("小さい領収証印刷位置上端位置")), r, 0);
    g->addWidget(numberBox(QStringLiteral("CenterEdit16")), r, 1);
    g->addWidget(label(u("mm 下へ")), r++, 2);
    // A left click on this label asks and clears MOYOU_FILE; the box below opens the bitmap
    // picker.
    QLabel* patternLabel = label(u("領収証内模様ファイル↓"));
    patternLabel->setObjectName(QStringLiteral("Label46"));
    patternLabel->setProperty("clickAction", QStringLiteral("empty"));
    patternLabel->setProperty("clickArg", QStringLiteral("MOYOU_FILE"));
    patternLabel->setProperty("clickQuestion", u("領収証内の模様を印刷しないようにします。"));
    patternLabel->installEventFilter(this);
    g->addWidget(patternLabel, r++, 0, 1, 2);
    QLineEdit* pattern = fileBox(QStringLiteral("MOYOU_FILE"));
    pattern->setToolTip(u("領収証内の模様に使用するファイルを選択"));
    g->addWidget(pattern, r++, 0, 1, 3);
    tick("RUI_CHK", "『 類 』 項目を使用する。", 0);

    // Back to the first tick row for the right-hand column.
    r = firstColumnRow;
    tick("UTI_HYOUJI_CHK", "内税時に「税額」表示を「内税」表示にする", 4);
    tick("KATKO_CHK", "内税時に消費税額を（）で囲む", 4);
    tick("KAKI_CHK", "「下記の通り・・・・」を印字しない", 4);
    tick("KAKI_MEI_CHK", "明細請求書の「・・・下記の通り・・・・」を印字しない", 4);
    // The two long notes break into lines, so the column stays inside the window.
    auto note = [&](const char* text) {
        QLabel* l = label(u(text));
        l->setWordWrap(true);
        return l;
    };
    g->addWidget(note("５行・７行伝票及び領収証（大）印刷時に「プリンタの設定」を「Ａ５用紙」にする場合↓"), r++, 4, 1, 4);
    QCheckBox* a5 = tickBox(QStringLiteral("A5_TATE_CHK"), u("Ａ５縦"));
    g->addWidget(a5, r++, 4, 1, 4);
    g->addWidget(note("５行・７行印刷時にプリンタの用紙設定をＡ４用紙にしてＡ５用紙に印刷する場合は、上記のチェックを外してください。↑"),
                 r++, 4, 1, 4);
    // A5_YOKO_CHK is never shown but is registered, so its stored value round-trips. Parenting it
    // to the page gives it an owner, since it is in no layout.
    QCheckBox* a5yoko = tickBox(QStringLiteral("A5_YOKO_CHK"), u("Ａ５横"));
    a5yoko->setParent(page);
    a5yoko->hide();
    // Ticking the upright A5 box with the mouse unticks the landscape one.
    connect(a5, &QCheckBox::clicked, this, [a5, a5yoko] {
        // clicked fires only on user clicks, not on setChecked, so values loaded by push may still
        // leave both boxes ticked.
        if (a5->isChecked()) a5yoko->setChecked(false);
    });
    tick("RIEKI_CHK", "原価率を利益率表示にする。", 4);
    tick("FORDA_CHG", "伝票登録時に「自動フォルダ切替機能」を使う。", 4);
    tick("GOKEI_PRN_CHK", "「税込」の印刷を「合計」にする。", 4);
    control(QStringLiteral("GOKEI_PRN_CHK"))->setToolTip(u("5行印刷は対象外"));
    QLineEdit* prefix = textBox(QStringLiteral("FUKA"), 20);
    // Twenty bytes: as wide as twenty digits, with its note beside it.
    prefix->setMaximumWidth(prefix->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('0'))) + 12);
    g->addWidget(prefix, r, 4);
    g->addWidget(label(u("伝票№の前に左記の文字列を付加します。")), r++, 5, 1, 3);
    tick("CONV_CHK", "「コンバート」ボタンを表示しない。", 4);
    tick("OKAIAGE", "様式２号の「この度はお買い上げ・・・・」を印字しない。", 4);
    tick("JUSYOTOKOKYAKU2", "「一覧」表示の住所を顧客名２に変更する。", 4);
    tick("NOT_DENPYOU_KEI", "明細請求書に「伝票計」を印刷しない。", 4);
    tick("DENPYOU_KEI_GYO_PLUS", "明細請求書の「伝票計」の後に１行空ける。", 4);
    // SYOSIKI2 is kept the same way as A5_YOKO_CHK: hidden, owned by the page, and still read and
    // written by pull and push.
    QCheckBox* form2 = tickBox(QStringLiteral("SYOSIKI2"), u("書式２号"));
    form2->setParent(page);
    form2->hide();
    // A stretch below the last row keeps both columns at the top.
    g->setRowStretch(r + 1, 1);
    return page;
}

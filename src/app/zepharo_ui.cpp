// The controls of the slip window and where they sit.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>

#include "app/zepharo.h"
#include "platform/string_grid.h"

void TZEPHARO::buildUi() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    resize(1024, 700);

    auto box = [central](const QString& caption, int x, int y) {
        auto* b = new QCheckBox(caption, central);
        b->move(x, y);
        return b;
    };
    NOUHIN = box(QStringLiteral("納品書"), 600, 10);
    SEIKYUU = box(QStringLiteral("請求書"), 680, 10);
    JURYOU = box(QStringLiteral("受領書"), 760, 10);
    HIKAE = box(QStringLiteral("伝票控"), 600, 34);
    HATYUU = box(QStringLiteral("発注書"), 680, 34);
    IRAI = box(QStringLiteral("見積依頼書"), 760, 34);
    Sunpou = box(QStringLiteral("形状・寸法"), 860, 10);
    Sunpou->setChecked(true);

    NAME1 = new QLineEdit(central);
    NAME1->setGeometry(15, 60, 300, 24);
    KEISYOU = new QComboBox(central);
    KEISYOU->setEditable(true);
    KEISYOU->setGeometry(320, 60, 80, 24);
    Tanto = new QComboBox(central);
    Tanto->setEditable(true);
    Tanto->setGeometry(420, 60, 120, 24);

    EditP3 = new QFrame(central);
    EditP3->setGeometry(15, 10, 120, 30);
    Bangou = new QLineEdit(EditP3);
    Bangou->setGeometry(4, 3, 112, 24);
    DTP1 = new QDateEdit(central);
    DTP1->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DTP1->setGeometry(150, 13, 120, 24);
    DTP5 = new QDateEdit(central);
    DTP5->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DTP5->setGeometry(280, 13, 120, 24);
    DTP5->hide();

    SG1 = new StringGrid(12, 31, this);

    MSG2 = new QLabel(central);
    MSG2->setAlignment(Qt::AlignCenter);
    MSG2->setFrameShape(QFrame::Box);
    MSG2->setAutoFillBackground(true);
    MSG2->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(2500);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        MSG2->hide();
    });

    StatusBar1 = statusBar();
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(StatusBar1);
        statusPanels << l;
        StatusBar1->addWidget(l, i == 2 ? 1 : 0);
    }
}

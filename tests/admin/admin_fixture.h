#pragma once
// A settings folder with a database made by the program's own schema, and the input helpers
// that drive a window as a user does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/cp932.h"
#include "platform/daynum.h"
#include "store/database.h"
#include "store/gateway.h"
#include "store/schema.h"
#include "temp_folder.h"

namespace admintest {

// Left or right click at the centre of a control, sent to its window.
inline void click(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), b, Qt::NoModifier, w->mapTo(top, w->rect().center()));
    QCoreApplication::processEvents();
}

class AdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.file("selvo.qdb");
        ASSERT_TRUE(db.open(path));
        gw.setDatabase(&db);
        ASSERT_TRUE(store::SYOKIKA(gw, path));
    }
    void run(const QString& sql, const QVariantList& params = {}) {
        ASSERT_TRUE(db.exec(sql, params)) << sql.toStdString() << ": " << db.lastError().toStdString();
    }
    QString scalar(const QString& sql) {
        store::SqlTable t;
        EXPECT_TRUE(db.query(sql, t));
        return t.text(0, 0);
    }
    void put(const QString& name, const QStringList& lines) {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& l : lines) f.write(cp932::encode(l) + "\r\n");
    }
    QByteArray read(const QString& name) {
        QFile f(folder.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    testsupport::TempFolder folder;
    QString path;
    store::Database db;
    store::SqlGateway gw;
};

}  // namespace admintest

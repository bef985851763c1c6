#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStringList>

#include "controls/compo_string.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

void preedit(QWidget* w, const QString& text) {
    QInputMethodEvent e(text, {});
    QApplication::sendEvent(w, &e);
}

void commit(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

struct Capture {
    TCompoString compo;
    QStringList readings;
    QList<TCompoString*> senders;
    Capture() {
        compo.OnCompositionStr = [this](TCompoString* s, const QString& r) {
            senders << s;
            readings << r;
        };
    }
};

TEST(TCompoString, ReportsTheKanaReadingOnceAfterTheCommit) {
    QLineEdit name;
    Capture c;
    c.compo.setControl(&name);
    EXPECT_EQ(c.compo.Control(), &name);

    preedit(&name, u("しょk"));
    preedit(&name, u("しょくち"));
    preedit(&name, u("諸口"));
    EXPECT_TRUE(c.readings.isEmpty());  // nothing before the confirmation
    commit(&name, u("諸口"));
    ASSERT_EQ(c.readings, QStringList{u("ｼｮｸﾁ")});
    EXPECT_EQ(c.senders.first(), &c.compo);
    EXPECT_EQ(name.text(), u("諸口"));  // the box still received the text

    preedit(&name, u("やまだ"));
    preedit(&name, u("山田"));
    commit(&name, u("山田"));
    EXPECT_EQ(c.readings.last(), u("ﾔﾏﾀﾞ"));
    EXPECT_EQ(name.text(), u("諸口山田"));
    EXPECT_EQ(c.readings.size(), 2);
}

TEST(TCompoString, KanaCommittedDirectlyIsItsOwnReading) {
    QLineEdit name;
    Capture c;
    c.compo.setControl(&name);
    commit(&name, u("カナ"));
    EXPECT_EQ(c.readings, QStringList{u("ｶﾅ")});
    // A cancelled composition leaves no reading behind for a later commit.
    preedit(&name, u("ぱーく"));
    preedit(&name, QString());
    commit(&name, u("ABC"));
    EXPECT_EQ(c.readings.size(), 1);
}

TEST(TCompoString, ReadingTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"がぎぐげご", "ｶﾞｷﾞｸﾞｹﾞｺﾞ"}, {"ぱぴぷぺぽ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"}, {"ぁゃっ", "ｧｬｯ"},
        {"ヴァー", "ｳﾞｧｰ"},          {"をん", "ｦﾝ"},                  {"ｱｲｳ", "ｱｲｳ"},
        {"山田", ""},                {"abc", ""},                     {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TCompoString::ReadingOf(u(in)), u(out)) << in;
}

TEST(TCompoString, UnhookAndControlGone) {
    Capture c;
    QLineEdit a, b;
    c.compo.setControl(&a);
    c.compo.setControl(&b);
    commit(&a, u("あ"));
    EXPECT_TRUE(c.readings.isEmpty());  // the previous control is no longer watched
    commit(&b, u("い"));
    EXPECT_EQ(c.readings, QStringList{u("ｲ")});

    // No handler: nothing reported, the control still gets its text.
    c.compo.OnCompositionStr = nullptr;
    commit(&b, u("う"));
    EXPECT_EQ(b.text(), u("いう"));

    auto* gone = new QLineEdit;
    c.compo.setControl(gone);
    delete gone;
    EXPECT_EQ(c.compo.Control(), nullptr);
}

}  // namespace

// Each committed text gets the reading of what it replaced, also when only a first segment
// is committed; what the input method never showed in kana cannot be known.
TEST(TCompoString, PartialCommitsGetTheirOwnReadings) {
    struct Event {
        const char* preedit;
        const char* commit;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        QStringList readings;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"whole", {{"やまだしょうじ", ""}, {"山田商事", ""}, {"", "山田商事"}}, {u("ﾔﾏﾀﾞｼｮｳｼﾞ")}, "山田商事"},
        {"first segment, rest in kana",
         {{"やまだしょうじ", ""}, {"山田しょうじ", ""}, {"しょうじ", "山田"}, {"商事", ""}, {"", "商事"}},
         {u("ﾔﾏﾀﾞ"), u("ｼｮｳｼﾞ")},
         "山田商事"},
        {"first segment, rest converted: told with the rest",
         {{"やまだしょうじ", ""}, {"山田将司", ""}, {"将司", "山田"}, {"", "将司"}},
         {u("ﾔﾏﾀﾞｼｮｳｼﾞ")},
         "山田将司"},
        {"first segment, rest converted and taken back to kana",
         {{"やまだしょうじ", ""}, {"山田将司", ""}, {"将司", "山田"}, {"しょうじ", ""}, {"", "庄司"}},
         {u("ﾔﾏﾀﾞ"), u("ｼｮｳｼﾞ")},
         "山田庄司"},
        {"two segments one by one in kana",
         {{"かぶしきがいしゃやまだ", ""}, {"やまだ", "株式会社"}, {"", "山田"}},
         {u("ｶﾌﾞｼｷｶﾞｲｼｬ"), u("ﾔﾏﾀﾞ")},
         "株式会社山田"},
        {"prediction picked early: only what was typed",
         {{"やまだしょ", ""}, {"", "山田将司"}},
         {u("ﾔﾏﾀﾞｼｮ")},
         "山田将司"},
        {"rest cancelled after a converted first segment",
         {{"やまだしょうじ", ""}, {"山田将司", ""}, {"将司", "山田"}, {"", ""}},
         {},
         "山田"},
    };
    for (const Case& c : cases) {
        QLineEdit name;
        Capture cap;
        cap.compo.setControl(&name);
        for (const Event& e : c.events) {
            QInputMethodEvent ev(u(e.preedit), {});
            ev.setCommitString(u(e.commit));
            QApplication::sendEvent(&name, &ev);
        }
        EXPECT_EQ(cap.readings, c.readings) << c.what;
        EXPECT_EQ(name.text(), u(c.text)) << c.what;
    }
}

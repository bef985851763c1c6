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

namespace {

// One event as an input-method front end delivers it: a pre-edit, or a commit alone.
struct ImStep {
    const char* preedit;
    const char* commit;
    bool sameDelivery;  // sent right after the one before, before the event loop comes round
};

// Each key's pre-edit as a romaji input method shows it while typing: the kana it has made so
// far and the letters still waiting, in full width.
std::vector<ImStep> typed(const std::vector<const char*>& preedits) {
    std::vector<ImStep> steps;
    for (const char* p : preedits) steps.push_back({p, "", false});
    return steps;
}

std::vector<ImStep> operator+(std::vector<ImStep> a, const std::vector<ImStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<ImStep> kYamadaShouji =
    typed({"ｙ", "や", "やｍ", "やま", "やまｄ", "やまだ", "やまだｓ", "やまだｓｙ", "やまだしょ", "やまだしょう",
           "やまだしょうｊ", "やまだしょうじ", "山田商事"});

}  // namespace

// A front end that delivers a partial commit as the commit alone and then the rest of the
// composition: the reading told for the commit is taken back at once and each part ends with
// its own reading. A commit that ends the composition keeps its reading, whatever comes next.
TEST(TCompoString, PartialCommitDeliveredInTwoEvents) {
    struct Case {
        const char* what;
        std::vector<ImStep> steps;
        QStringList events;  // "+reading" reported, "-reading" withdrawn
        const char* reading; // what the reading box ends with
        const char* text;
    };
    const std::vector<Case> cases = {
        {"first segment, rest converted, taken back to kana and typed anew",
         kYamadaShouji + std::vector<ImStep>{{"", "山田", false}, {"商事", "", true}} +
             typed({"しょうじ", "しょう", "しょうｔ", "しょうた", "笑太"}) + std::vector<ImStep>{{"", "笑太", false}},
         {u("+ﾔﾏﾀﾞｼｮｳｼﾞ"), u("-ﾔﾏﾀﾞｼｮｳｼﾞ"), u("+ﾔﾏﾀﾞ"), u("+ｼｮｳﾀ")},
         "ﾔﾏﾀﾞｼｮｳﾀ",
         "山田笑太"},
        {"first segment, rest converted and committed as it is",
         kYamadaShouji + std::vector<ImStep>{{"", "山田", false}, {"商事", "", true}, {"", "商事", false}},
         {u("+ﾔﾏﾀﾞｼｮｳｼﾞ"), u("-ﾔﾏﾀﾞｼｮｳｼﾞ"), u("+ﾔﾏﾀﾞｼｮｳｼﾞ")},
         "ﾔﾏﾀﾞｼｮｳｼﾞ",
         "山田商事"},
        {"first segment, rest still in kana",
         typed({"やまだしょうじ", "山田しょうじ"}) +
             std::vector<ImStep>{{"", "山田", false}, {"しょうじ", "", true}, {"商事", "", false}, {"", "商事", false}},
         {u("+ﾔﾏﾀﾞｼｮｳｼﾞ"), u("-ﾔﾏﾀﾞｼｮｳｼﾞ"), u("+ﾔﾏﾀﾞ"), u("+ｼｮｳｼﾞ")},
         "ﾔﾏﾀﾞｼｮｳｼﾞ",
         "山田商事"},
        {"whole commit, then a new word once the event loop came round",
         kYamadaShouji + std::vector<ImStep>{{"", "山田商事", false}} + typed({"しょうじ", "障子"}) +
             std::vector<ImStep>{{"", "障子", false}},
         {u("+ﾔﾏﾀﾞｼｮｳｼﾞ"), u("+ｼｮｳｼﾞ")},
         "ﾔﾏﾀﾞｼｮｳｼﾞｼｮｳｼﾞ",
         "山田商事障子"},
        {"whole commit, then a new word typed at once",
         kYamadaShouji + std::vector<ImStep>{{"", "山田商事", false}, {"ｔ", "", true}} + typed({"て", "てん", "店"}) +
             std::vector<ImStep>{{"", "店", false}},
         {u("+ﾔﾏﾀﾞｼｮｳｼﾞ"), u("+ﾃﾝ")},
         "ﾔﾏﾀﾞｼｮｳｼﾞﾃﾝ",
         "山田商事店"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit name;
        TCompoString compo;
        compo.setControl(&name);
        QStringList events;
        QString reading;
        compo.OnCompositionStr = [&](TCompoString*, const QString& r) {
            events << u("+") + r;
            reading += r;
        };
        compo.OnCompositionStrWithdrawn = [&](TCompoString*, const QString& r) {
            events << u("-") + r;
            ASSERT_TRUE(reading.endsWith(r));
            reading.chop(r.size());
        };
        for (const ImStep& s : c.steps) {
            if (!s.sameDelivery) QCoreApplication::processEvents();
            QInputMethodEvent ev(u(s.preedit), {});
            ev.setCommitString(u(s.commit));
            QApplication::sendEvent(&name, &ev);
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(reading, u(c.reading));
        EXPECT_EQ(name.text(), u(c.text));
    }
}

// A last n stands for ん: romaji input shows it as typed until the next key decides.
TEST(TCompoString, LastNOfThePreeditIsN) {
    const std::pair<const char*, const char*> preedits[] = {
        {"てｎ", "ﾃﾝ"}, {"ｎ", "ﾝ"}, {"てん", "ﾃﾝ"}, {"てｎｙ", ""}, {"ｎて", ""}, {"てn", ""},
    };
    for (const auto& [in, out] : preedits) EXPECT_EQ(TCompoString::PreeditReadingOf(u(in)), u(out)) << in;
    EXPECT_EQ(TCompoString::ReadingOf(u("てｎ")), QString()) << "committed text is taken as it stands";

    const struct {
        std::vector<const char*> preedits;
        const char* commit;
        const char* reading;
    } words[] = {
        {{"ｔ", "た", "たｎ", "たな", "たなｋ", "たなか", "たなかｓ", "たなかｓｙ", "たなかしょ", "たなかしょう", "たなかしょうｔ",
          "たなかしょうて", "たなかしょうてｎ", "田中商店"},
         "田中商店",
         "ﾀﾅｶｼｮｳﾃﾝ"},
        {{"ｋ", "け", "けｎ", "健"}, "健", "ｹﾝ"},
        {{"ｇ", "ぎ", "ぎｎ", "銀"}, "銀", "ｷﾞﾝ"},
        {{"ｋ", "か", "かｎ", "かな", "仮名"}, "仮名", "ｶﾅ"},
    };
    for (const auto& w : words) {
        QLineEdit name;
        Capture cap;
        cap.compo.setControl(&name);
        for (const char* p : w.preedits) preedit(&name, u(p));
        commit(&name, u(w.commit));
        EXPECT_EQ(cap.readings, QStringList{u(w.reading)}) << w.commit;
    }
}

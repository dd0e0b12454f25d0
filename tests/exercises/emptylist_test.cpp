#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_1/dllpraxmod_1.h"
#include "exercises/praxmod_10/dllpraxmod_10.h"
#include "exercises/praxmod_13/dllpraxmod_13.h"
#include "exercises/praxmod_4/dllpraxmod_4.h"
#include "foundation/helpers/modulestart.h"

#include <QTest>

#include <string>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// Per clicking module: its page, its settings and a word list it finds nothing to practise in.
template <class Form>
struct Module;

template <>
struct Module<TExercise_1Form>
{
    static constexpr int page = 1;
    static QVariantMap settings() { return {{u"Ex1PercCorrect"_s, 50}}; }
    static QString words() { return u"klei trein [ei] [ij]"_s; } // no word sits under a chest
    static constexpr bool startsWithAClick = false;
};

template <>
struct Module<TExercise_4Form>
{
    static constexpr int page = 4;
    static QVariantMap settings() { return {{u"Ex4MaxItems"_s, 20}, {u"Ex4PercCorrect"_s, 50}}; }
    static QString words() { return u"[alleen] [koppen]"_s; }
    static constexpr bool startsWithAClick = false;
};

template <>
struct Module<TExercise_10Form>
{
    static constexpr int page = 10;
    static QVariantMap settings() { return {{u"Ex10MaxItems"_s, 20}, {u"Ex10PercCorrect"_s, 50}}; }
    static QString words() { return u"[alleen] [koppen]"_s; }
    static constexpr bool startsWithAClick = true;
};

template <>
struct Module<TExercise_13Form>
{
    static constexpr int page = 13;
    static QVariantMap settings() { return {{u"Ex13PercCorrect"_s, 50}}; }
    static QString words() { return u"[aa] [ee]"_s; } // headings without words
    static constexpr bool startsWithAClick = false;
};

template <class Form>
class EmptyWordList : public lx::test::ModuleFormTest
{
};

using ClickingModules = ::testing::Types<TExercise_1Form, TExercise_4Form, TExercise_10Form, TExercise_13Form>;
// Unnamed, so that ctest names each case by its form: EmptyWordList.LetsThePupilLeave<...TExercise_1Form>.
TYPED_TEST_SUITE(EmptyWordList, ClickingModules);

TYPED_TEST(EmptyWordList, LetsThePupilLeave)
{
    using M = Module<TypeParam>;
    const int pupil = this->prepare(M::page, M::words(), false, M::settings());
    auto f = std::make_unique<TypeParam>();
    ModuleStart::Clear();
    f->SetPupilNo(pupil);
    EXPECT_EQ(f->GetItemCount(), 0);
    f->show();
    if constexpr (M::startsWithAClick)
        f->TextBalloonClick();
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f->isHidden(); }, 20000));
    ASSERT_EQ(this->m_boxes.texts().size(), 1);
    EXPECT_TRUE(this->m_boxes.texts().first().contains(u"geen woorden"_s)) << this->m_boxes.texts().first().toStdString();
    EXPECT_TRUE(this->results(pupil).isEmpty());
    // The exercise never began: the launcher must not judge a turn.
    EXPECT_TRUE(ModuleStart::Failed());
}

} // namespace

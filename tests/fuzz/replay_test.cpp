#include "tests/fuzz/fuzzsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <exception>

// Every input the fuzzers kept (the minimised findings and the inputs that once showed a
// fault) runs through its target on every test run: no crash, no broken property.
namespace {

class FuzzCases : public ::testing::TestWithParam<std::string>
{};

TEST_P(FuzzCases, KeptInputsRunClean)
{
    const auto target = lx::fuzz::targets().find(GetParam());
    ASSERT_NE(target, lx::fuzz::targets().end()) << "no fuzz target " << GetParam();
    lx::fuzz::ensureApplication();
    const QDir dir(QStringLiteral(LX_FUZZ_CASES_DIR) + u'/' + QString::fromStdString(GetParam()));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(files.isEmpty()) << "no kept inputs in " << dir.path().toStdString();
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray input = file.readAll();
        try {
            target->second(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
        } catch (const std::exception &e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.what();
        }
    }
}

std::vector<std::string> targetNames()
{
    std::vector<std::string> names;
    for (const QString &name : QStringLiteral(LX_FUZZ_TARGET_NAMES).split(u','))
        names.push_back(name.toStdString());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCases, ::testing::ValuesIn(targetNames()),
                         [](const auto &info) { return info.param; });

} // namespace

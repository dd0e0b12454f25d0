// Click on "Oefenen." to the exercise form on the screen, on the demo school grown to 1,000 pupils
// and 500,000 Results rows. Baseline in the same run: loading and unloading the module by hand
// and showing an empty dialog, the part of a turn that no table work can make faster.

#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/settings.h"
#include "platform/desktop/registry.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"
#include "foundation/cells/wordbankcell.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLibrary>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPupils = 1000;
constexpr int kResults = 500000;
constexpr int kTurns = 15;

bool exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// Grows the tables with plain SQL in one transaction each: filling is not what is measured.
bool grow(const QString &root)
{
    {
        QSqlDatabase central = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"grow-central"_s);
        central.setDatabaseName(root + u"/cdbzandor/data/pupils.dat"_s);
        if (!central.open())
            return false;
        QSqlQuery q(central);
        exec(q, u"BEGIN"_s);
        q.prepare(u"INSERT INTO pupils (PupilMapNo, FirstName, PupilNo, InBetween, LastName) "
                  u"SELECT PupilMapNo, ?, ?, '', ? FROM pupils WHERE FirstName = 'Sanne'"_s);
        for (int i = 0; i < kPupils - 9; ++i) {
            q.addBindValue(u"Kind%1"_s.arg(i, 4, 10, QChar(u'0')));
            q.addBindValue(50000 + i);
            q.addBindValue(u"Achternaam%1"_s.arg(i));
            if (!q.exec())
                return false;
        }
        exec(q, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"grow-central"_s);
    {
        QSqlDatabase settings = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"grow-settings"_s);
        settings.setDatabaseName(root + u"/lxnet3/data/psettings.dat"_s);
        if (!settings.open())
            return false;
        QSqlQuery q(settings);
        exec(q, u"CREATE TEMP TABLE t AS SELECT * FROM psettings WHERE PupilNo = (SELECT MIN(PupilNo) FROM psettings)"_s);
        exec(q, u"BEGIN"_s);
        for (int i = 0; i < kPupils - 9; ++i) {
            if (!exec(q, u"UPDATE t SET PupilNo = %1"_s.arg(50000 + i)) || !exec(q, u"INSERT INTO psettings SELECT * FROM t"_s))
                return false;
        }
        exec(q, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"grow-settings"_s);
    {
        QSqlDatabase results = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"grow-results"_s);
        results.setDatabaseName(root + u"/lxnet3/data/results.dat"_s);
        if (!results.open())
            return false;
        QSqlQuery q(results);
        exec(q, u"BEGIN"_s);
        q.prepare(u"INSERT INTO results (PupilNo, ExerciseName, ItemCount, CorrectCount, Report, PercCorrect, "
                  u"ResultsOK, ExerciseNo, ExerciseMapNo) VALUES (?, '1. Vul de letter in: ei en ij', 14, 10, "
                  u"'{h}Vul de letter in: ei en ij', 71, 1, 0, 0)"_s);
        for (int i = 0; i < kResults; ++i) {
            q.addBindValue(50000 + i % (kPupils - 9));
            if (!q.exec())
                return false;
        }
        exec(q, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"grow-results"_s);
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Stops the exercise as soon as it is on the screen and notes when that was.
class ShownWatcher : public QObject
{
public:
    QElapsedTimer clock;
    double shownMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == u"TExercise_5Form"_s && shownMs < 0) {
            shownMs = clock.nsecsElapsed() / 1e6;
            auto *form = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, form, [form] {
                if (auto *stop = form->findChild<QWidget *>(u"WordBankCell2"_s))
                    QTest::mouseClick(stop, Qt::LeftButton);
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    QTemporaryDir registry;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, registry.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registry.path());
    lx::desktop::setRegistryFolder(registry.path());

    QProcess install;
    install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {u"--demo"_s, root.path()});
    if (!install.waitForFinished(300000) || install.exitCode() != 0) {
        std::fprintf(stderr, "lxinstall --demo failed\n");
        return 1;
    }
    if (!grow(root.path())) {
        std::fprintf(stderr, "growing the tables failed\n");
        return 1;
    }
    const QString product = root.path() + u"/lxnet3"_s;
    XDos::SetMainDir(product);
    Fonems::ReadFonemStrings(product);
    lx::ui::ScriptedBoxes boxes;

    // Baseline: the module loaded, resolved and unloaded by hand, and an empty dialog shown.
    std::vector<double> baseline;
    for (int i = 0; i < kTurns; ++i) {
        QElapsedTimer clock;
        clock.start();
        QLibrary module(product + u"/praxmod_5.so"_s);
        module.load();
        module.resolve("MakeForm");
        QDialog dialog;
        dialog.resize(1024, 768);
        dialog.show();
        QCoreApplication::processEvents();
        baseline.push_back(clock.nsecsElapsed() / 1e6);
        dialog.hide();
        module.unload();
    }

    // The pupil: the last of the grown group, so his rows sit among all the others.
    {
        auto section = lx::desktop::openRegistrySection();
        QSqlDatabase central = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"pick"_s);
        central.setDatabaseName(root.path() + u"/cdbzandor/data/pupils.dat"_s);
        central.open();
        QSqlQuery q(central);
        q.exec(u"SELECT PupilMapNo FROM pupils WHERE PupilNo = %1"_s.arg(50000 + kPupils - 10));
        q.next();
        section->setValue(u"LastPupilMapWorked"_s, q.value(0).toInt());
        section->setValue(u"LastPupilWorked"_s, 50000 + kPupils - 10);
    }
    QSqlDatabase::removeDatabase(u"pick"_s);

    std::vector<double> turns;
    {
        lx::pupil::TMainFormLXNETPupil form;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return 1;
        QTest::qWait(1500);  // the launcher's first activation pauses
        ShownWatcher watcher;
        qApp->installEventFilter(&watcher);
        for (int i = 0; i < kTurns; ++i) {
            watcher.shownMs = -1;
            watcher.clock.start();
            QTest::mouseClick(form.btOK, Qt::LeftButton);
            if (watcher.shownMs < 0) {
                std::fprintf(stderr, "the exercise form did not show: %s\n",
                             qPrintable(boxes.texts().join(u" / "_s)));
                return 1;
            }
            // The click handler's own 300 ms pause (the balloon flying off) is part of the
            // launcher's design, not of its speed: it is reported apart.
            turns.push_back(watcher.shownMs);
        }
        qApp->removeEventFilter(&watcher);
    }

    const double base = median(baseline);
    const double turn = median(turns);
    std::printf("pupils %d, Results rows %d, turns %d\n", kPupils, kResults, kTurns);
    std::printf("baseline (load module, show empty dialog): median %.1f ms\n", base);
    std::printf("click on Oefenen. to exercise form shown:  median %.1f ms, min %.1f ms "
                "(of which 300 ms is the launcher's fixed pause)\n",
                turn, *std::min_element(turns.begin(), turns.end()));
    std::printf("without the fixed pause: %.1f ms, ratio to baseline %.1f\n", turn - 300.0, (turn - 300.0) / base);
    return 0;
}

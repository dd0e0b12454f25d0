#pragma once

#include "admin/widgets/contentgrid.h"
#include "platform/db/tablemodel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace lx::test {

// Clicks the row's name in a content grid, which selects the row. Use inside
// ASSERT_NO_FATAL_FAILURE.
inline void ClickName(QTableView *grid, int row)
{
    auto *model = qobject_cast<lx::db::TTableModel *>(grid->model());
    ASSERT_TRUE(model);
    const QModelIndex cell = model->index(row, model->columnOfField(QStringLiteral("Name")));
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    ASSERT_EQ(grid->currentIndex().row(), row) << "the click selects the row";
}

// Types a name into the selected row's name, as TypeName does after its click.
inline void TypeIntoSelectedName(QTableView *grid, const QString &name)
{
    QTest::keyClick(grid, name.at(0).toLatin1());
    auto *delegate = qobject_cast<lx::admin::TGuardedDelegate *>(grid->itemDelegate());
    ASSERT_TRUE(delegate);
    auto *editor = qobject_cast<QLineEdit *>(delegate->OpenEditor());
    ASSERT_TRUE(editor) << "the first key opens the cell editor";
    QTest::keyClicks(editor, name.mid(1));
    ASSERT_EQ(editor->text(), name);
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter queues the commit (one round of posted events runs it); the commit queues what it
    // tells the view and a refusal's message (the next round).
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(delegate->OpenEditor() && delegate->OpenEditor()->isVisible()) << "Enter closes the cell editor";
    QCoreApplication::sendPostedEvents();
}

// Clicks the row's name in a content grid and types a name as a teacher does: the first key opens
// the cell editor, Enter closes it. What Enter queued (the commit, a message) is done on return.
// Use inside ASSERT_NO_FATAL_FAILURE; ASCII names only.
inline void TypeName(QTableView *grid, int row, const QString &name)
{
    ASSERT_NO_FATAL_FAILURE(ClickName(grid, row));
    ASSERT_NO_FATAL_FAILURE(TypeIntoSelectedName(grid, name));
}

} // namespace lx::test

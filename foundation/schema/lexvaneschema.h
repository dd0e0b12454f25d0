#pragma once

#include "platform/db/database.h"
#include "platform/db/tabledef.h"

#include <QList>
#include <QString>

// Every table of the three databases, declared once; both back ends create their tables from
// these lists.
namespace lx::schema {

enum class DatabaseKind { Central, Product, Speech };

const QList<lx::db::TTableDef> &CentralTables(); // pmaps, pupils, log.dat, NEXTNO.DAT
const QList<lx::db::TTableDef> &ProductTables(); // Results, PSettings, Exer, ..., cfg.dat, NEXTNO.DAT
const QList<lx::db::TTableDef> &SpeechTables();  // VOICE
const QList<lx::db::TTableDef> &Tables(DatabaseKind kind);
// The definition of a table by name (ignoring case, with or without ".dat"); nullptr if unknown.
const lx::db::TTableDef *FindTable(DatabaseKind kind, const QString &tableName);

// Creates the missing tables of the database and gives the one-row tables ("NEXTNO.DAT",
// "cfg.dat") their row when they are empty. Never changes an existing table or row. Returns
// the names of the tables it created.
QStringList CreateMissingTables(lx::db::TDatabase &db, DatabaseKind kind);

// For tests of every part of the suite: a folder with the empty tables of one database,
// ready to be opened under `alias` in `session` (the session's database is pointed there).
lx::db::TDatabase &CreateEmptyDatabase(lx::db::TSession &session, const QString &alias,
                                       const QString &folder, DatabaseKind kind);

// The first number the counters hand out in a new installation.
constexpr int FirstCounterNo = 1000;

// The number a counter of this database starts at when it is made (again): above every key it
// guards that the database already holds, and at least FirstCounterNo.
int FirstFreeNumber(lx::db::TDatabase &db, DatabaseKind kind);

} // namespace lx::schema

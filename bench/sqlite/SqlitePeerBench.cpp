// The peer: the same logical work as the library's cases, done by SQLite in memory. One table of
// objects (path primary key, type, name, parent) and one of parameters (path, name, value; primary
// key path and name). Statements are prepared before the timed part, as a host would keep them.
//
//   create  the parent row, N object rows and 5N parameter rows in one transaction
//   modify  N updates of one parameter each, in one transaction
//   undo    the rollback of a savepoint that holds the create step
//   redo    the create step's inserts replayed inside the same savepoint after that rollback
//   lookup  N point selects by path
//   bytype  one select of the paths of every object of the type (no index on type)
//   delete  the parameter rows and the object row of each object, by path, in one transaction

#include "../BenchMemory.h"
#include "../BenchWorkload.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor
{
namespace bench
{
namespace
{

struct StatementCloser
{
    void operator()(sqlite3_stmt* p_statement) const { sqlite3_finalize(p_statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// An in-memory database with the two tables and the statements of every case.
class PeerDatabase
{
public:
    PeerDatabase()
    {
        if (sqlite3_open(":memory:", &m_db) != SQLITE_OK) {
            throw std::runtime_error("cannot open an in-memory database");
        }
        exec("CREATE TABLE objects (path TEXT PRIMARY KEY, type TEXT, name TEXT, parent TEXT)");
        exec("CREATE TABLE params (path TEXT, name TEXT, value TEXT, PRIMARY KEY (path, name))");
        m_insertObject = prepare("INSERT INTO objects VALUES (?1, ?2, ?3, ?4)");
        m_insertParam = prepare("INSERT INTO params VALUES (?1, ?2, ?3)");
        m_updateParam = prepare("UPDATE params SET value = ?3 WHERE path = ?1 AND name = ?2");
        m_selectObject = prepare("SELECT type, name, parent FROM objects WHERE path = ?1");
        m_selectByType = prepare("SELECT path FROM objects WHERE type = ?1");
        m_deleteParams = prepare("DELETE FROM params WHERE path = ?1");
        m_deleteObject = prepare("DELETE FROM objects WHERE path = ?1");
    }
    ~PeerDatabase()
    {
        m_statements.clear();
        sqlite3_close(m_db);
    }
    PeerDatabase(const PeerDatabase&) = delete;
    PeerDatabase& operator=(const PeerDatabase&) = delete;

    void exec(const char* p_sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, p_sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message == nullptr ? "unknown error" : message;
            sqlite3_free(message);
            throw std::runtime_error(text);
        }
    }

    void insertRows(std::int64_t p_count)
    {
        insertObject(parentPath(), parentType(), parentName(), "");
        const std::string parent = parentPath();
        for (std::int64_t index = 0; index < p_count; ++index) {
            const std::string path = itemPath(index);
            insertObject(path, itemType(), itemName(index), parent);
            for (int param = 0; param < s_paramsPerObject; ++param) {
                run(m_insertParam, {path, paramNames()[static_cast<std::size_t>(param)],
                                    createdValue(index, param)});
            }
        }
    }

    void updateRows(std::int64_t p_count)
    {
        for (std::int64_t index = 0; index < p_count; ++index) {
            run(m_updateParam, {itemPath(index), paramNames()[0], modifiedValue(index)});
        }
    }

    // The number of objects found.
    std::int64_t selectRows(std::int64_t p_count)
    {
        std::int64_t found = 0;
        for (std::int64_t index = 0; index < p_count; ++index) {
            found += run(m_selectObject, {itemPath(index)});
        }
        return found;
    }

    std::int64_t selectByType() { return run(m_selectByType, {itemType()}); }

    void deleteRows(std::int64_t p_count)
    {
        for (std::int64_t index = 0; index < p_count; ++index) {
            const std::string path = itemPath(index);
            run(m_deleteParams, {path});
            run(m_deleteObject, {path});
        }
    }

    std::int64_t count(const char* p_table)
    {
        Statement statement = prepareOwned(std::string("SELECT COUNT(*) FROM ") + p_table);
        sqlite3_step(statement.get());
        return sqlite3_column_int64(statement.get(), 0);
    }

private:
    void insertObject(const std::string& p_path, const std::string& p_type,
                      const std::string& p_name, const std::string& p_parent)
    {
        run(m_insertObject, {p_path, p_type, p_name, p_parent});
    }

    Statement prepareOwned(const std::string& p_sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, p_sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        return Statement(statement);
    }

    sqlite3_stmt* prepare(const std::string& p_sql)
    {
        m_statements.push_back(prepareOwned(p_sql));
        return m_statements.back().get();
    }

    // Binds the texts, steps to the end and returns the number of result rows.
    std::int64_t run(sqlite3_stmt* p_statement, std::initializer_list<std::string> p_texts)
    {
        int position = 1;
        for (const std::string& text : p_texts) {
            sqlite3_bind_text(p_statement, position++, text.data(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
        }
        std::int64_t rows = 0;
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(p_statement)) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(p_statement, 0));
            ++rows;
        }
        sqlite3_reset(p_statement);
        if (result != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        return rows;
    }

    sqlite3* m_db = nullptr;
    std::vector<Statement> m_statements;
    sqlite3_stmt* m_insertObject = nullptr;
    sqlite3_stmt* m_insertParam = nullptr;
    sqlite3_stmt* m_updateParam = nullptr;
    sqlite3_stmt* m_selectObject = nullptr;
    sqlite3_stmt* m_selectByType = nullptr;
    sqlite3_stmt* m_deleteParams = nullptr;
    sqlite3_stmt* m_deleteObject = nullptr;
};

void createRows(PeerDatabase& p_db, std::int64_t p_count)
{
    p_db.exec("BEGIN");
    p_db.insertRows(p_count);
    p_db.exec("COMMIT");
}

// Fails the case when the tables do not hold what the step should have left.
bool expectRows(benchmark::State& p_state, PeerDatabase& p_db, std::int64_t p_objects)
{
    const bool whole =
        p_db.count("objects") == p_objects &&
        p_db.count("params") == (p_objects - (p_objects > 0 ? 1 : 0)) * s_paramsPerObject;
    if (!whole) {
        p_state.SkipWithError("the peer's tables do not hold the expected rows");
    }
    return whole;
}

void peerCreate(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    for (auto _ : p_state) {
        PeerDatabase db;
        timeOnce(p_state, [&] { createRows(db, count); });
        if (!expectRows(p_state, db, count + 1)) {
            break;
        }
    }
    reportPerObject(p_state, count);
}

void peerModify(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    for (auto _ : p_state) {
        PeerDatabase db;
        createRows(db, count);
        timeOnce(p_state, [&] {
            db.exec("BEGIN");
            db.updateRows(count);
            db.exec("COMMIT");
        });
    }
    reportPerObject(p_state, count);
}

void peerUndo(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    for (auto _ : p_state) {
        PeerDatabase db;
        db.exec("SAVEPOINT step");
        db.insertRows(count);
        timeOnce(p_state, [&] { db.exec("ROLLBACK TO step"); });
        if (!expectRows(p_state, db, 0)) {
            break;
        }
    }
    reportPerObject(p_state, count);
}

void peerRedo(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    for (auto _ : p_state) {
        PeerDatabase db;
        db.exec("SAVEPOINT step");
        db.insertRows(count);
        db.exec("ROLLBACK TO step");
        timeOnce(p_state, [&] { db.insertRows(count); });
        db.exec("RELEASE step");
        if (!expectRows(p_state, db, count + 1)) {
            break;
        }
    }
    reportPerObject(p_state, count);
}

void peerLookup(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    PeerDatabase db;
    createRows(db, count);
    for (auto _ : p_state) {
        std::int64_t found = 0;
        timeOnce(p_state, [&] { found = db.selectRows(count); });
        if (found != count) {
            p_state.SkipWithError("a point select missed its object");
            break;
        }
    }
    reportPerObject(p_state, count);
}

void peerByType(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    PeerDatabase db;
    createRows(db, count);
    for (auto _ : p_state) {
        std::int64_t found = 0;
        timeOnce(p_state, [&] { found = db.selectByType(); });
        if (found != count) {
            p_state.SkipWithError("the select by type missed objects");
            break;
        }
    }
    reportPerObject(p_state, count);
}

void peerDelete(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    for (auto _ : p_state) {
        PeerDatabase db;
        createRows(db, count);
        timeOnce(p_state, [&] {
            db.exec("BEGIN");
            db.deleteRows(count);
            db.exec("COMMIT");
        });
        if (!expectRows(p_state, db, 1)) {
            break;
        }
    }
    reportPerObject(p_state, count);
}

// The memory of the create step: the open database with its empty tables and prepared
// statements is in the baseline, the step is the transaction of inserts (see BenchMemory.h).
void peerCreateMemory(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    for (auto _ : p_state) {
        PeerDatabase db;
        const MemoryStep step;
        timeOnce(p_state, [&] { createRows(db, count); });
        step.finish(p_state);
        if (!expectRows(p_state, db, count + 1)) {
            break;
        }
    }
    reportPerObject(p_state, count);
}

} // namespace

// Registered in the order of the table that bench/run prints.
const bool s_registered = [] {
    registerCase("create", peerCreate);
    registerCase("modify", peerModify);
    registerCase("undo", peerUndo);
    registerCase("redo", peerRedo);
    registerCase("lookup", peerLookup);
    registerCase("bytype", peerByType);
    registerCase("delete", peerDelete);
    registerMemoryCase("memory_create", peerCreateMemory);
    return true;
}();

} // namespace bench
} // namespace qor

BENCHMARK_MAIN();

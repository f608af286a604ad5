/*
 * Runs a transaction through cached control statements, choosing once, at construction, between a
 * real transaction and a savepoint. connection_ doubles as the active flag: it is set after the
 * opening statement succeeds and cleared by a commit or rollback, which turns the destructor's
 * Rollback into a no-op.
 */
#include "core/storage/kept_transaction.h"

#include <utility>

#include "core/common/errors.h"
#include "core/storage/statement_cache.h"

namespace tavrel::core::storage {
namespace {

// IMMEDIATE takes SQLite's write lock at the start, so a competing writer is met here and not
// halfway through the work.
const SlottedSql kBegin{"BEGIN IMMEDIATE"};
const SlottedSql kCommit{"COMMIT"};
const SlottedSql kRollback{"ROLLBACK"};
const SlottedSql kSavepoint{"SAVEPOINT tavrel_kept"};
const SlottedSql kRelease{"RELEASE tavrel_kept"};
const SlottedSql kRollbackTo{"ROLLBACK TO tavrel_kept"};

void Run(db::Connection& connection, const SlottedSql& sql, std::stop_token stop) {
    CachedStatement(connection, sql, {}, stop)->Execute(stop);
}

}  // namespace

KeptTransaction::KeptTransaction(db::Connection& connection, std::stop_token stop)
    : savepoint_(connection.InTransaction()) {
    Run(connection, savepoint_ ? kSavepoint : kBegin, stop);
    connection_ = &connection;
}

KeptTransaction::~KeptTransaction() { Rollback(); }

void KeptTransaction::Commit(std::stop_token stop) {
    if (!connection_) throw InvalidOperationError("The transaction is no longer active.");
    Run(*connection_, savepoint_ ? kRelease : kCommit, stop);
    // Cleared only after the statement succeeded: a commit that throws stays active, and the
    // destructor rolls it back.
    connection_ = nullptr;
}

void KeptTransaction::Rollback() noexcept {
    if (!connection_) return;
    db::Connection* c = std::exchange(connection_, nullptr);
    // Failures are ignored: the engine may already have rolled back on its own after an error.
    try {
        if (!c->IsOpen() || !c->InTransaction()) return;
        if (savepoint_) {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must
            // follow. The empty stop token keeps a cancelled operation from cancelling its own
            // rollback.
            Run(*c, kRollbackTo, {});
            Run(*c, kRelease, {});
        } else {
            Run(*c, kRollback, {});
        }
    } catch (...) {
    }
}

}  // namespace tavrel::core::storage

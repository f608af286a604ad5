#pragma once
// A transaction whose control statements are kept with the handle like the stores' statements, so a save
// prepares none of them. Nested inside another transaction it is a savepoint (all of them share one name,
// which the engine resolves to the innermost). Rolls back in its destructor unless it was committed.
#include <stop_token>

#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

class KeptTransaction {
public:
    explicit KeptTransaction(db::Connection& connection, std::stop_token stop = {});
    ~KeptTransaction();
    KeptTransaction(const KeptTransaction&) = delete;
    KeptTransaction& operator=(const KeptTransaction&) = delete;

    void Commit(std::stop_token stop = {});
    void Rollback() noexcept;
    bool IsActive() const { return connection_ != nullptr; }

private:
    db::Connection* connection_ = nullptr;
    bool savepoint_ = false;
};

}  // namespace tavrel::core::storage

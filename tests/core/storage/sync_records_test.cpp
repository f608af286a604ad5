/*
 * Pins down equality, hashing and text forms of the sync record types, which callers rely on when
 * they compare entries or print them. Payload buffers count as equal by pointer, times by the
 * moment, and keys and operation names by exact text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/common/errors.h"
#include "core/storage/change_log/sync_records.h"

namespace tavrel::core::storage {
namespace {

// Everything but the payload is fixed, so two results can differ in that field alone.
SyncOutboxEntry Entry(PayloadBuffer payload) {
    return {"Person", "id-1", SyncOperation::Upsert, 42, Guid::Parse("11111111-2222-3333-4444-555555555555"),
            Instant(Date(2025, 3, 14), TimeOfDay(12, 0), 0), std::move(payload)};
}

TEST(SyncRecordsTest, PayloadsCompareByIdentityNotByContent) {
    auto buffer = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'{', '}'});
    // Copies the bytes into a second buffer: equal content at another address, which must make the
    // entries unequal.
    auto sameBytes = std::make_shared<const std::vector<std::uint8_t>>(*buffer);
    std::hash<SyncOutboxEntry> hash;

    EXPECT_NE(Entry(buffer), Entry(sameBytes));
    EXPECT_EQ(Entry(buffer), Entry(buffer));
    EXPECT_EQ(hash(Entry(buffer)), hash(Entry(buffer)));
    EXPECT_EQ(Entry(nullptr), Entry(nullptr));

    SyncOutboxEntry copy = Entry(buffer);
    SyncOutboxEntry original = copy;
    EXPECT_EQ(copy.Payload.get(), original.Payload.get());  // a copy shares the buffer
    EXPECT_EQ(hash(copy), hash(original));
}

TEST(SyncRecordsTest, CreatedAtComparesByTheMomentItNames) {
    SyncOutboxEntry a = Entry(nullptr);
    SyncOutboxEntry b = Entry(nullptr);
    // 12:00 at offset 0 becomes 14:00 at +02:00, the same moment, so the entries stay equal and
    // must therefore hash alike.
    b.CreatedAt = a.CreatedAt.ToOffset(120);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<SyncOutboxEntry>()(a), std::hash<SyncOutboxEntry>()(b));
    b.CreatedAt = b.CreatedAt.Add(TimeSpan(1));
    EXPECT_NE(a, b);
}

TEST(SyncRecordsTest, KeysCompareExactly) {
    SyncStateEntry s{"Person", "id", 1, Guid()};
    SyncStateEntry other = s;
    other.EntityType = "person";
    EXPECT_NE(s, other);
    SyncTombstoneEntry t{"Person", "id", 1, Guid()};
    SyncTombstoneEntry u = t;
    u.EntityId = "ID";
    EXPECT_NE(t, u);
}

TEST(SyncRecordsTest, TheTextFormNeverShowsThePayload) {
    auto buffer = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'S', 'E', 'C'});
    std::string text = Entry(buffer).ToString();
    // The bytes spell a readable word, so a leaked payload would be found in the text.
    EXPECT_EQ(text.find("SEC"), std::string::npos);
    EXPECT_TRUE(text.ends_with(" }")) << text;
    EXPECT_NE(text.find("HlcTimestamp = 42"), std::string::npos) << text;
    // An absent payload prints as nothing, which leaves two blanks before the brace.
    EXPECT_TRUE(Entry(nullptr).ToString().ends_with("Payload =  }"));
    EXPECT_TRUE(SyncTombstoneEntry{}.ToString().ends_with(" }"));
}

TEST(SyncRecordsTest, OperationTextsMatchExactly) {
    EXPECT_EQ(SyncOperationName(SyncOperation::Delete), "Delete");
    EXPECT_EQ(ParseSyncOperation("Upsert"), SyncOperation::Upsert);
    EXPECT_EQ(ParseSyncOperation("Delete"), SyncOperation::Delete);
    EXPECT_THROW(ParseSyncOperation("upsert"), ArgumentError);
    // The number behind an enumerator is not accepted in place of its name.
    EXPECT_THROW(ParseSyncOperation("0"), ArgumentError);
}

}  // namespace
}  // namespace tavrel::core::storage

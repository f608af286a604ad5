// The local families, never stamped: the sharing configuration (one row; a failed save keeps the stored one)
// and people's devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "communication_fixture.h"
#include "core/common/errors.h"
#include "core/storage/stores/devices_store.h"
#include "core/storage/stores/sharing_config_store.h"

namespace tavrel::core::storage::test {
namespace {

using entities::Device;
using entities::RidedorudureSharingConfig;

// Owns two of the three devices saved below; the third belongs to someone else, so the per-person
// query has a row to leave out.
const Guid kPerson = Guid::Parse("7d3c3f1e-2b7a-4f0e-9a59-0c2f4b1e6a10");

class SharingConfigStoreTest : public CommunicationTest {
protected:
    ISharingConfigStore& sharing() { return repo.SharingConfig(); }
    IDevicesStore& devices() { return repo.Devices(); }

    // The salts cover two edges: one holds a 0 and a 255 byte, the other is present but empty,
    // which must stay distinct from no salt. 255 is the largest version that fits in one byte.
    static RidedorudureSharingConfig Config(std::string_view id, bool enabled) {
        RidedorudureSharingConfig c;
        c.RidedorudureId = Id(id);
        c.Region = "eu-central";
        c.SharingEnabled = enabled;
        c.EncryptionSalt = Bytes(std::vector<std::uint8_t>{1, 2, 3, 0, 255});
        c.AuthSalt = Bytes(std::vector<std::uint8_t>{});
        c.KeyDerivationParametersVersion = 3;
        c.SyncEnvelopeFormatVersion = 255;
        return c;
    }
};

TEST_F(SharingConfigStoreTest, NothingStoredReadsAsNone) { EXPECT_FALSE(sharing().GetSharingConfig()); }

TEST_F(SharingConfigStoreTest, SavedConfigurationsReadBackAndReplaceEachOther) {
    RidedorudureSharingConfig first = Config("363e99a9-0647-6a51-ba3e-25717850c26c", true);
    RidedorudureSharingConfig second = Config("0b0b0b0b-0000-0000-0000-000000000001", false);
    second.Region = "";
    second.EncryptionSalt = std::nullopt;
    second.AuthSalt = std::nullopt;
    second.SyncEnvelopeFormatVersion = 0;
    // Saving `first` again at the end puts salts and a region back over a row that had none. The
    // ids differ, so the count of 1 shows that a save replaces whatever row is there, not just one
    // with the same id.
    for (const auto& c : {first, second, first}) {
        SCOPED_TRACE(Members(c));
        sharing().SaveSharingConfig(c);
        auto read = sharing().GetSharingConfig();
        ASSERT_TRUE(read);
        EXPECT_EQ(Members(*read), Members(c));
        EXPECT_EQ(Count(R"(SELECT count(*) FROM "RidedorudureSharingConfig")"), 1);
    }
    // The row last saved is `first`. Its empty AuthSalt has to be stored as a zero-length blob,
    // since NULL would read back as no salt.
    EXPECT_EQ(Rows(R"(SELECT typeof("EncryptionSalt"), typeof("AuthSalt"), "SharingEnabled",
                             "SyncEnvelopeFormatVersion" FROM "RidedorudureSharingConfig")"),
              "blob | blob | 1 | 255\n");
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(SharingConfigStoreTest, StoredValuesReadByTheirOwnRules) {
    // Written by SQL, past the checks of a save, and without a column list, so the values follow
    // the table's column order. The id is in braces and upper case, 2 counts as true, and 256
    // keeps only its low byte, which is 0.
    Exec(R"(INSERT INTO "RidedorudureSharingConfig" VALUES
              ('{363E99A9-0647-6A51-BA3E-25717850C26C}', 'r', 2, NULL, x'00', 1, 256))");
    auto read = sharing().GetSharingConfig();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->RidedorudureId, Id("363e99a9-0647-6a51-ba3e-25717850c26c"));
    EXPECT_TRUE(read->SharingEnabled);
    EXPECT_FALSE(read->EncryptionSalt);
    EXPECT_EQ(read->SyncEnvelopeFormatVersion, 0);
    // By the low-byte rule 513 would read as 1 (513 - 2 * 256); text in a column that holds bytes
    // is refused with a FormatError.
    Exec(R"(UPDATE "RidedorudureSharingConfig" SET "SyncEnvelopeFormatVersion" = 513, "AuthSalt" = 'text')");
    EXPECT_THROW(sharing().GetSharingConfig(), FormatError);
}

TEST_F(SharingConfigStoreTest, AFailedSaveKeepsTheStoredConfiguration) {
    RidedorudureSharingConfig stored = Config("363e99a9-0647-6a51-ba3e-25717850c26c", true);
    sharing().SaveSharingConfig(stored);

    RidedorudureSharingConfig noRegion = Config("0b0b0b0b-0000-0000-0000-000000000001", false);
    // A missing region is refused, while the empty region of the earlier test is accepted.
    noRegion.Region = std::nullopt;
    EXPECT_THROW(sharing().SaveSharingConfig(noRegion), InvalidOperationError);
    ASSERT_TRUE(sharing().GetSharingConfig());
    EXPECT_EQ(Members(*sharing().GetSharingConfig()), Members(stored));

    // ABORT undoes only the failing INSERT, so if a save clears the old row first, both steps must
    // share one transaction for the stored row to survive.
    Exec(R"(CREATE TRIGGER fail BEFORE INSERT ON "RidedorudureSharingConfig" BEGIN SELECT RAISE(ABORT, 'no'); END;)");
    EXPECT_THROW(sharing().SaveSharingConfig(Config("0b0b0b0b-0000-0000-0000-000000000001", false)), DatabaseError);
    ASSERT_TRUE(sharing().GetSharingConfig());
    EXPECT_EQ(Members(*sharing().GetSharingConfig()), Members(stored));

    // The trigger is still in place, so getting OperationCanceledError and not DatabaseError shows
    // that the stop request is noticed before the insert.
    std::stop_source canceled;
    canceled.request_stop();
    EXPECT_THROW(sharing().SaveSharingConfig(Config("0b0b0b0b-0000-0000-0000-000000000002", false),
                                             canceled.get_token()),
                 OperationCanceledError);
    EXPECT_EQ(Members(*sharing().GetSharingConfig()), Members(stored));
}

TEST_F(SharingConfigStoreTest, DevicesReadBackPerPersonAndAreNeverStamped) {
    Device bare{Id("d0000000-0000-0000-0000-000000000001"), kPerson, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt};
    Device full{Id("d0000000-0000-0000-0000-000000000002"), kPerson, "sha256:abc", At("2024-03-09T19:05:00.0000000+01:00"),
                "", "Anna's phone", At("2024-04-01T00:00:00.0000000+00:00")};
    Device other{Id("d0000000-0000-0000-0000-000000000003"), Id("0b0b0b0b-0000-0000-0000-000000000009")};
    EXPECT_TRUE(devices().GetDevicesForPerson(kPerson).empty());
    for (const auto& d : {bare, full, other}) devices().SaveDevice(d);
    // Saving a known id again must update that device; the list below still holds two entries.
    full.FriendlyName = "Renamed";
    devices().SaveDevice(full);

    auto mine = devices().GetDevicesForPerson(kPerson);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(Members(mine[0]), Members(bare));
    EXPECT_EQ(Members(mine[1]), Members(full));
    // Rowid order also checks that the second save of `full` kept its row: a delete and insert
    // would give it a rowid after `other`, which would then take the second place. The empty
    // platform stays apart from NULL, and the time keeps its +01:00 offset.
    EXPECT_EQ(Rows(R"(SELECT "RefreshTokenHash", "LastSeenAt", "Platform" FROM "Device" ORDER BY rowid LIMIT 2)"),
              "NULL | NULL | NULL\nsha256:abc | 2024-03-09T19:05:00.0000000+01:00 | \n");
    EXPECT_EQ(ChangeRecordCount(), 0);
}

}  // namespace
}  // namespace tavrel::core::storage::test

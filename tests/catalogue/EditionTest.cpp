// A disc's edition from its volume descriptors: the fields a burner wrote, made printable, and a
// fingerprint of the whole descriptor; bytes that are no descriptor give no edition.
#include "catalogue/Edition.h"

#include <gtest/gtest.h>

namespace orbitest {
namespace {

std::string isoDescriptor(const std::string& label, const std::string& date)
{
    std::string sector(2048, '\0');
    sector[0] = 1;
    sector.replace(1, 5, "CD001");
    sector[6] = 1;
    sector.replace(40, 32, std::string(32, ' '));
    sector.replace(40, label.size(), label);
    sector.replace(190, 128, std::string(128, ' '));
    sector.replace(190, 8, "BACKUPS ");
    sector.replace(813, 16, date);
    return sector;
}

TEST(Edition, AnIso9660DescriptorGivesLabelDateSetAndFingerprint)
{
    const DiscEdition e = editionOfIso9660(isoDescriptor("BACKUP_2020", "2020050112304500"));
    EXPECT_EQ(e.kind, "iso9660");
    EXPECT_EQ(e.volumeLabel, "BACKUP_2020");
    EXPECT_EQ(e.created, "2020-05-01 12:30:45");
    EXPECT_EQ(e.volumeSet, "BACKUPS");
    EXPECT_EQ(e.fingerprint.size(), 64u);
    EXPECT_EQ(editionText(e), "ISO 9660 \"BACKUP_2020\" of 2020-05-01 12:30:45");
    // One byte of the descriptor else: another edition.
    EXPECT_NE(editionOfIso9660(isoDescriptor("BACKUP_2020", "2020050112304600")).key(), e.key());
    EXPECT_EQ(editionOfIso9660(isoDescriptor("BACKUP_2020", "2020050112304500")).key(), e.key());
}

TEST(Edition, TheDiscsOwnBytesArePrintableAndNoDescriptorIsNoEdition)
{
    const DiscEdition e = editionOfIso9660(isoDescriptor("A\x1b[2J\nB", "0000000000000000"));
    EXPECT_EQ(e.volumeLabel, "A [2J B");
    EXPECT_EQ(e.created, "");
    EXPECT_FALSE(editionOfIso9660(std::string(2048, '\0')).known());
    EXPECT_FALSE(editionOfIso9660("CD001").known());
    EXPECT_FALSE(editionOfUdf(std::string(2048, '\0')).known());
}

TEST(Edition, AUdfDescriptorGivesItsIdentifiersAndRecordingDate)
{
    std::string sector(2048, '\0');
    sector[0] = 1; // the primary volume descriptor's tag
    const std::string label = "\x08PHOTOS";
    sector.replace(24, label.size(), label);
    sector[24 + 31] = static_cast<char>(label.size());
    const std::string set = "\x08"
                            "4A5B SET";
    sector.replace(72, set.size(), set);
    sector[72 + 127] = static_cast<char>(set.size());
    sector[378] = static_cast<char>(2021 & 0xFF);
    sector[379] = static_cast<char>(2021 >> 8);
    sector[380] = 3;
    sector[381] = 14;
    sector[382] = 15;
    sector[383] = 9;
    sector[384] = 26;
    const DiscEdition e = editionOfUdf(sector);
    EXPECT_EQ(e.kind, "udf");
    EXPECT_EQ(e.volumeLabel, "PHOTOS");
    EXPECT_EQ(e.volumeSet, "4A5B SET");
    EXPECT_EQ(e.created, "2021-03-14 15:09:26");
    // A length byte past the field is refused, not read beyond it.
    sector[24 + 31] = 40;
    EXPECT_EQ(editionOfUdf(sector).volumeLabel, "");
}

} // namespace
} // namespace orbitest

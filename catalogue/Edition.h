#pragma once

#include "ScanRecord.h"

#include <string>

namespace orbitest {

// The edition an ISO 9660 primary volume descriptor (a 2048-byte sector 16) says: its volume
// label, volume set and creation date, and the SHA-256 of the whole sector as its fingerprint.
// Empty (kind not set) for bytes that are not such a descriptor. The fields are the disc's own
// bytes: only printable ASCII is kept, the padding trimmed.
[[nodiscard]] DiscEdition editionOfIso9660(const std::string& sector);

// The same for a UDF primary volume descriptor: its volume identifier, volume set identifier and
// recording date.
[[nodiscard]] DiscEdition editionOfUdf(const std::string& sector);

// A mounted tree without volume descriptors: its file system's label and UUID; with no UUID, the
// folder (host and path) it lies in.
[[nodiscard]] DiscEdition editionOfFileSystem(const std::string& label, const std::string& uuid);
[[nodiscard]] DiscEdition editionOfFolder(const std::string& host, const std::string& path, const std::string& label);

// The edition in words: "ISO 9660 \"BACKUP_2020\" of 2020-05-01 12:00:00".
[[nodiscard]] std::string editionText(const DiscEdition& edition);

} // namespace orbitest

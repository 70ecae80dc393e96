/*
 * Works out which disc a run read by trying sources from the most to the least telling and
 * stopping at the first that answers: the volume descriptors, the file system's UUID, then the
 * host and folder. The drive's own names are gathered before that, so they are there whichever
 * source answers.
 */
#include "DiscIdentity.h"

#include "Edition.h"

#include "platform/sectors/MediumIdentity.h"
#include "platform/sectors/SurfaceMedium.h"

#include <QString>
#include <QSysInfo>

namespace orbitest {

RunIdentity identityOf(const Drive& drive, const std::string& image)
{
    RunIdentity identity;
    identity.drive.letter = std::string(1, drive.letter);
    identity.drive.device = image.empty() ? mediumOfDrive(drive).device : image;
    // An image was not read by this drive's optics, so the drive's vendor, model, firmware and
    // serial are left unset for it.
    if (image.empty() && drive.kind == DriveKind::Optical && !identity.drive.device.empty()) {
        const OpticalDriveNames names = opticalDriveNames(identity.drive.device);
        identity.drive.vendor = names.vendor;
        identity.drive.model = names.model;
        identity.drive.firmware = names.firmware;
        identity.drive.serial = names.serial;
    }
    const std::string& device = identity.drive.device;
    if (!device.empty()) {
        const VolumeDescriptors descriptors = readVolumeDescriptors(device);
        identity.edition = editionOfIso9660(descriptors.iso9660);
        if (!identity.edition.known())
            identity.edition = editionOfUdf(descriptors.udf);
        if (identity.edition.known())
            return identity;
        // The UUID is what tells file systems apart, so a label without one is not enough and the
        // folder is used instead.
        if (const FileSystemNames names = fileSystemNames(device); !names.uuid.empty()) {
            identity.edition = editionOfFileSystem(names.label.empty() ? drive.label : names.label, names.uuid);
            return identity;
        }
    }
    identity.edition = editionOfFolder(QSysInfo::machineHostName().toStdString(), drive.root, drive.label);
    return identity;
}

} // namespace orbitest

#pragma once

#include "DiscSectors.h"
#include "LayoutAnswer.h"

namespace orbitest::disclayout {

// Sets up the libraries once a process (libisofs's messages kept out of the terminal). Called
// before anything is read; false when they cannot be set up.
[[nodiscard]] bool prepareLibraries();

// Reads what lies where on medium from its own file systems, with libisofs (ISO 9660, Rock
// Ridge, Joliet, El Torito) and libudfread (UDF 1.02 to 2.60), fed sector by sector from medium,
// and writes it to answer (LayoutStream.h), ending with end():
// - the entries as the mounted disc shows them: UDF's where the disc has a readable UDF file
//   system, else Rock Ridge's, else Joliet's, else the ISO 9660 names as Linux shows them (lower
//   case, without ";1"); each file with its data's extents, each directory with the sectors its
//   records lie in (and its Rock Ridge continuation areas), each UDF entry with its file entry;
// - the structures: the system area, every volume descriptor and the UDF recognition sequence,
//   the path tables, the El Torito catalogue and boot images, the UDF anchors, descriptor
//   sequences, integrity and file set descriptors, and the records of the trees whose names are
//   not shown (the Joliet tree beside Rock Ridge, the ISO 9660 trees of a UDF bridge);
// - what could not be read as warnings, "incomplete" when anything was left out.
// A sector that cannot be read never ends the reading. Nothing is parsed here by hand beyond
// telling a descriptor's kind by its identifier to name it: the libraries read the trees.
void readDiscLayout(DiscSectors& medium, LayoutAnswer& answer);

} // namespace orbitest::disclayout

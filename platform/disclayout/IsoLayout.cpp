#include "LayoutParts.h"

#include <libisofs/libisofs.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace orbitest::disclayout {

namespace {

// ---- the data source libisofs reads through ----

int sourceOpen(IsoDataSource*)
{
    return 1;
}

int sourceClose(IsoDataSource*)
{
    return 1;
}

struct SourceData {
    SectorLog* log;
    const std::set<std::int64_t>* standIns; // sectors read as a volume descriptor set terminator
    // While a directory is listed: its records' sectors (from the first one read on). libisofs
    // also reads the first sector of each subdirectory then, and gives up the whole listing when
    // that fails; a mounted disc lists the directory and fails only the subdirectory. So a
    // sector outside the records that cannot be read reads as zeros, and the subdirectory fails
    // when its own turn comes.
    bool listing = false;
    std::int64_t recordsStart = -1;
    std::int64_t recordsCount = 0;
    // The import is asked only where files lie: it reads every sector that fails as zeros, so
    // that one bad directory costs only its own entries there (which the walk names as lost).
    bool blankFailures = false;
    std::vector<std::int64_t> blanked; // what was read as zeros so
};

int sourceRead(IsoDataSource* source, std::uint32_t lba, std::uint8_t* buffer)
{
    auto* data = static_cast<SourceData*>(source->data);
    if (data->listing && data->recordsStart < 0)
        data->recordsStart = lba;
    if (data->log->read(lba, buffer))
        return 1;
    if (data->standIns->count(lba) != 0) {
        // A set terminator: type 255, "CD001", version 1.
        static constexpr std::uint8_t terminator[] = { 255, 'C', 'D', '0', '0', '1', 1 };
        std::memset(buffer, 0, SectorBytes);
        std::memcpy(buffer, terminator, sizeof terminator);
        return 1;
    }
    if (data->blankFailures
        || (data->listing && (lba < data->recordsStart || lba >= data->recordsStart + data->recordsCount))) {
        if (data->blankFailures)
            data->blanked.push_back(lba);
        std::memset(buffer, 0, SectorBytes);
        return 1;
    }
    return static_cast<int>(ISO_DATA_SOURCE_FAILURE);
}

void sourceFree(IsoDataSource*) { }

// A data source over log; lives as long as the reading that uses it (libisofs only counts
// references to it, and this one is never freed by libisofs: its count never reaches zero).
struct Source {
    Source(SectorLog& log, const std::set<std::int64_t>& standIns)
        : data { &log, &standIns, false, -1, 0, false, {} }
    {
        source.version = 0;
        source.refcount = 1;
        source.open = sourceOpen;
        source.close = sourceClose;
        source.read_block = sourceRead;
        source.free_data = sourceFree;
        source.data = &data;
    }
    SourceData data;
    IsoDataSource source {};
};

struct OptsFree {
    void operator()(IsoReadOpts* opts) const { iso_read_opts_free(opts); }
};
using Opts = std::unique_ptr<IsoReadOpts, OptsFree>;

enum class Tree { RockRidge, Joliet, Plain };

// The reading options for the tree wanted: names as Linux shows them (ISO 9660 names lower
// case and without ";1"), nothing but the tree and its files.
Opts optionsFor(Tree tree)
{
    IsoReadOpts* made = nullptr;
    if (iso_read_opts_new(&made, 0) < 0)
        return nullptr;
    Opts opts(made);
    iso_read_opts_set_ecma119_map(made, 3);
    iso_read_opts_set_joliet_map(made, 1);
    iso_read_opts_set_no_iso1999(made, 1);
    iso_read_opts_set_no_aaip(made, 1);
    iso_read_opts_set_no_rockridge(made, tree == Tree::RockRidge ? 0 : 1);
    iso_read_opts_set_no_joliet(made, tree == Tree::Joliet ? 0 : 1);
    iso_read_opts_set_preferjoliet(made, tree == Tree::Joliet ? 1 : 0);
    return opts;
}

std::int64_t sectorsFor(std::int64_t bytes)
{
    return (bytes + SectorBytes - 1) / SectorBytes;
}

std::string takeText(char* text)
{
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

// ---- what the image's import gives: the files' extents, El Torito ----

using FileExtents = std::map<std::string, std::vector<SectorRun>>; // by path in the tree ("/a/b")

std::vector<SectorRun> sectionsOf(IsoFile* file)
{
    std::vector<SectorRun> runs;
    int count = 0;
    struct iso_file_section* sections = nullptr;
    if (iso_file_get_old_image_sections(file, &count, &sections, 0) == 1 && sections != nullptr) {
        for (int i = 0; i < count; ++i) {
            if (sections[i].size > 0)
                runs.push_back({ sections[i].block, sectorsFor(sections[i].size) });
        }
    }
    std::free(sections);
    return runs;
}

void collectFiles(IsoDir* root, FileExtents& files)
{
    std::vector<std::pair<IsoDir*, int>> pending { { root, 0 } };
    while (!pending.empty()) {
        const auto [dir, depth] = pending.back();
        pending.pop_back();
        IsoDirIter* iter = nullptr;
        if (iso_dir_get_children(dir, &iter) < 0)
            continue;
        IsoNode* node = nullptr;
        while (iso_dir_iter_next(iter, &node) == 1) {
            if (ISO_NODE_IS_DIR(node) && depth < MaxDepth)
                pending.push_back({ reinterpret_cast<IsoDir*>(node), depth + 1 });
            else if (ISO_NODE_IS_FILE(node))
                files[takeText(iso_tree_get_node_path(node))] = sectionsOf(reinterpret_cast<IsoFile*>(node));
        }
        iso_dir_iter_free(iter);
    }
}

struct ImageFree {
    void operator()(IsoImage* image) const { iso_image_unref(image); }
};

struct Imported {
    bool ok = false;
    bool rockRidge = false;
    bool joliet = false;
    FileExtents files;
};

void nameElTorito(IsoImage* image, std::int64_t sectors, LayoutAnswer& answer)
{
    // Asked first: libisofs reads through a null catalogue where the image has none.
    ElToritoBootImage* first = nullptr;
    if (iso_image_get_boot_image(image, &first, nullptr, nullptr) != 1)
        return;
    IsoBoot* catalogue = nullptr;
    std::uint32_t lba = 0;
    char* content = nullptr;
    off_t size = 0;
    if (iso_image_get_bootcat(image, &catalogue, &lba, &content, &size) == 1 && lba < sectors)
        answer.structure(lba, std::max<std::int64_t>(1, sectorsFor(size)), "El Torito boot catalogue");
    std::free(content);
    int count = 0;
    ElToritoBootImage** boots = nullptr;
    IsoFile** nodes = nullptr;
    if (iso_image_get_all_boot_imgs(image, &count, &boots, &nodes, 0) == 1) {
        for (int i = 0; i < count; ++i) {
            if (nodes[i] == nullptr)
                continue;
            for (const SectorRun& run : sectionsOf(nodes[i]))
                answer.structure(run.start, run.count, "El Torito boot image");
        }
    }
    std::free(boots);
    std::free(nodes);
}

// Imports the newest session's tree as libisofs reads it by default (Rock Ridge before Joliet).
Imported importImage(SectorLog& log, const std::set<std::int64_t>& standIns, LayoutAnswer& answer)
{
    Imported imported;
    Source source(log, standIns);
    source.data.blankFailures = true;
    Opts opts = optionsFor(Tree::RockRidge);
    iso_read_opts_set_no_joliet(opts.get(), 0);
    IsoImage* made = nullptr;
    if (!opts || iso_image_new("", &made) < 0)
        return imported;
    std::unique_ptr<IsoImage, ImageFree> image(made);
    IsoReadImageFeatures* features = nullptr;
    if (iso_image_import(image.get(), &source.source, opts.get(), &features) < 0)
        return imported;
    imported.ok = true;
    if (features != nullptr) {
        imported.rockRidge = iso_read_image_features_has_rockridge(features) != 0;
        imported.joliet = iso_read_image_features_has_joliet(features) != 0;
        iso_read_image_features_destroy(features);
    }
    collectFiles(iso_image_get_root(image.get()), imported.files);
    nameElTorito(image.get(), log.sectors(), answer);
    return imported;
}

// ---- one tree walked directory by directory, to name where each directory's records lie ----

struct SourceUnref {
    void operator()(IsoFileSource* source) const { iso_file_source_unref(source); }
};
using SourceHandle = std::unique_ptr<IsoFileSource, SourceUnref>;

struct FsUnref {
    void operator()(IsoImageFilesystem* fs) const { iso_filesystem_unref(fs); }
};

struct PendingDirectory {
    SourceHandle source;
    int depth = 0;
    std::string name;
};

class TreeWalk {
public:
    // names: the tree's entries are written (with their files' extents from files); else its
    // records are named as structures called recordName.
    TreeWalk(SectorLog& log, const std::set<std::int64_t>& standIns, LayoutAnswer& answer, const FileExtents* files,
        std::string recordName)
        : m_log(log)
        , m_standIns(standIns)
        , m_answer(answer)
        , m_files(files)
        , m_recordName(std::move(recordName))
    {
    }

    bool walk(Tree tree)
    {
        Source source(m_log, m_standIns);
        m_source = &source.data;
        Opts opts = optionsFor(tree);
        IsoImageFilesystem* made = nullptr;
        std::vector<std::int64_t> claimed;
        m_log.claimInto(&claimed);
        // The volume is opened over what fails as zeros: libisofs looks at the primary tree's root
        // also when it is asked for the Joliet tree, and gives up on all of it when that fails.
        source.data.blankFailures = true;
        const bool opened = opts && iso_image_filesystem_new(&source.source, opts.get(), 0, &made) >= 0;
        std::unique_ptr<IsoImageFilesystem, FsUnref> fs(made);
        IsoFileSource* root = nullptr;
        const bool rooted = opened && fs->get_root(fs.get(), &root) >= 0;
        source.data.blankFailures = false;
        m_log.claimInto(nullptr);
        // A root's records that could not be read while the volume opened: named, and in the tree
        // shown, what lies below them is not known.
        for (const SectorRun& run : runsOf(source.data.blanked)) {
            if (m_answer.named(run.start))
                continue;
            m_answer.structure(run.start, run.count, "ISO 9660 directory record", "/");
            if (m_files != nullptr) {
                m_answer.warning(
                    "the records of the root directory at sector " + std::to_string(run.start) + " could not be read");
                m_answer.incomplete();
            }
        }
        if (!rooted) {
            // What it read past the descriptors before it gave up is the root's records.
            std::vector<std::int64_t> records;
            for (const std::int64_t lba : claimed) {
                if (!m_answer.named(lba))
                    records.push_back(lba);
            }
            for (const SectorRun& run : runsOf(std::move(records)))
                m_answer.structure(run.start, run.count, m_recordName, "/");
            return false;
        }
        std::vector<PendingDirectory> pending;
        pending.push_back({ SourceHandle(root), 0, {} });
        while (!pending.empty()) {
            PendingDirectory directory = std::move(pending.back());
            pending.pop_back();
            visit(directory, pending);
        }
        return true;
    }

private:
    void visit(PendingDirectory& directory, std::vector<PendingDirectory>& pending)
    {
        IsoFileSource* source = directory.source.get();
        const std::string path = takeText(iso_file_source_get_path(source));
        const std::int64_t index = m_files != nullptr ? m_answer.entry(true, directory.depth, directory.name) : -1;
        struct stat seen { };
        const std::int64_t size = iso_file_source_lstat(source, &seen) == 1 ? seen.st_size : 0;
        std::vector<std::int64_t> claimed;
        m_log.claimInto(&claimed);
        m_source->listing = true;
        m_source->recordsStart = -1;
        m_source->recordsCount = std::max<std::int64_t>(1, sectorsFor(size));
        const int opened = iso_file_source_open(source);
        m_source->listing = false;
        m_log.claimInto(nullptr);
        nameRecords(claimed, size, path, index, opened >= 0);
        if (opened < 0) {
            m_answer.warning("the directory records of " + path + " could not be read");
            m_answer.incomplete();
            return;
        }
        std::vector<PendingDirectory> below;
        IsoFileSource* child = nullptr;
        while (iso_file_source_readdir(source, &child) == 1) {
            SourceHandle held(child);
            struct stat info { };
            if (iso_file_source_lstat(child, &info) != 1)
                continue;
            std::string name = takeText(iso_file_source_get_name(child));
            if (S_ISDIR(info.st_mode)) {
                below.push_back({ std::move(held), directory.depth + 1, std::move(name) });
            } else if (S_ISREG(info.st_mode) && m_files != nullptr) {
                file(child, directory.depth + 1, name, info.st_size);
            }
        }
        iso_file_source_close(source);
        if (directory.depth + 1 > MaxDepth && !below.empty()) {
            m_answer.warning("the directories below " + path + " lie too deep to be followed");
            m_answer.incomplete();
            return;
        }
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            pending.push_back(std::move(*it));
    }

    // A file with its data's extents. One whose extents are not known (the import did not reach
    // it) is left out, with a warning: it must not pass for want of knowing where it lies.
    void file(IsoFileSource* child, int depth, const std::string& name, std::int64_t size)
    {
        const std::string path = takeText(iso_file_source_get_path(child));
        const auto found = m_files->find(path);
        if (found == m_files->end() && size > 0) {
            m_answer.warning("where the data of " + path + " lies could not be read");
            m_answer.incomplete();
            return;
        }
        m_answer.entry(false, depth, name);
        if (found != m_files->end()) {
            for (const SectorRun& run : found->second)
                m_answer.extent(run.start, run.count, {});
        }
    }

    // What was read while the directory opened: its records from the first sector read on, as
    // many sectors as its size says. What it read elsewhere is where its entries' Rock Ridge
    // fields continue, or what the library read ahead (the sector after a directory, a
    // subdirectory's first one): which, is known once every tree has been walked.
    void nameRecords(const std::vector<std::int64_t>& claimed, std::int64_t size, const std::string& path,
        std::int64_t index, bool opened)
    {
        if (claimed.empty())
            return;
        const std::int64_t first = claimed.front();
        const std::int64_t end = std::min(first + std::max<std::int64_t>(1, sectorsFor(size)), m_log.sectors());
        // Its own records, also those an unreadable sector kept the library from reaching.
        record(first, end - first, index, path);
        std::vector<std::int64_t> outside;
        for (const std::int64_t lba : claimed) {
            if (lba < first || lba >= end)
                outside.push_back(lba);
        }
        // A listing that failed failed on what it read: that is part of what lists the directory.
        for (const SectorRun& run : runsOf(std::move(outside))) {
            if (opened)
                m_elsewhere.push_back({ run, index, path });
            else
                record(run.start, run.count, index, path);
        }
    }

    void record(std::int64_t start, std::int64_t count, std::int64_t index, const std::string& path)
    {
        if (count <= 0)
            return;
        if (index >= 0)
            m_answer.extent(start, count, "directory record");
        else
            m_answer.structure(start, count, m_recordName, path);
    }

public:
    // Names what the directories read elsewhere that nothing else of the disc holds: their
    // continuation areas. Called once every tree has been walked.
    void nameContinuations()
    {
        for (const Elsewhere& read : m_elsewhere) {
            for (std::int64_t lba = read.run.start; lba < read.run.start + read.run.count; ++lba) {
                if (m_answer.named(lba))
                    continue;
                if (read.index >= 0)
                    m_answer.owned(read.index, lba, 1, "Rock Ridge continuation area");
                else
                    m_answer.structure(lba, 1, "Rock Ridge continuation area", read.path);
            }
        }
    }

private:
    struct Elsewhere {
        SectorRun run;
        std::int64_t index;
        std::string path;
    };
    std::vector<Elsewhere> m_elsewhere;

    SectorLog& m_log;
    const std::set<std::int64_t>& m_standIns;
    SourceData* m_source = nullptr; // of the walk under way
    LayoutAnswer& m_answer;
    const FileExtents* m_files;
    std::string m_recordName;
};

} // namespace

IsoReading readIso(SectorLog& log, LayoutAnswer& answer, const Announced& announced, bool namesShown)
{
    IsoReading reading;
    const Imported imported = importImage(log, announced.unreadable, answer);
    if (!imported.ok) {
        // The tree could not be imported (its root's records unreadable, ...): what can still be
        // walked of it is named, without the files' extents the import would have given.
        const FileExtents none;
        TreeWalk walk(log, announced.unreadable, answer, namesShown ? &none : nullptr, "ISO 9660 directory record");
        reading.read = walk.walk(Tree::Plain);
        reading.fileSystem = "ISO 9660";
        answer.warning("the ISO 9660 tree could not be read whole");
        answer.incomplete();
        return reading;
    }
    reading.fileSystem = "ISO 9660";
    if (imported.rockRidge)
        reading.fileSystem += " + Rock Ridge";
    if (imported.joliet)
        reading.fileSystem += " + Joliet";
    // The tree the mounted disc shows: Rock Ridge, else Joliet, else plain ISO 9660.
    const Tree shown = imported.rockRidge ? Tree::RockRidge : imported.joliet ? Tree::Joliet : Tree::Plain;
    TreeWalk names(
        log, announced.unreadable, answer, namesShown ? &imported.files : nullptr, "ISO 9660 directory record");
    reading.read = names.walk(shown);
    // The other tree's records are structures: the mounted disc does not read them.
    const bool other = imported.joliet && shown != Tree::Joliet;
    TreeWalk records(
        log, announced.unreadable, answer, nullptr, other ? "Joliet directory record" : "ISO 9660 directory record");
    if (other)
        (void)records.walk(Tree::Joliet);
    else if (shown == Tree::Joliet)
        (void)records.walk(Tree::Plain);
    names.nameContinuations();
    records.nameContinuations();
    return reading;
}

} // namespace orbitest::disclayout

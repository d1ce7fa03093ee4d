// libFuzzer target for the readers of Bilibili's JSON answers (MyBiliAnswers.h). The first byte
// of an input picks the reader (a letter of `kinds`, any other byte by its value), the rest is the
// answer's body, parsed as the client parses it. A paged reader is given the same body as up to
// three pages in a row, as a server that keeps answering alike would. Besides not crashing:
// - what a reader gives turns into songs (toSong, getList, partToSong) without fault;
// - the seasons', series' and folder list's readers end (Last or Unreadable) at a page that added
//   nothing;
// - the seasons and series list holds each folder once; the favourite folders are at most "count".
#include "FuzzCheck.h"
#include "MyBiliAnswers.h"

#include <QSet>

namespace {

constexpr char kinds[] = "vasufScFim";
const QString scheme = QStringLiteral("https");

void checkVideo(const BiliVideoInfoEntity_c &v)
{
    (void)v.toSong();
    (void)v.toSong(true);
    for (const BiliVideoInfoPagesItem_c &part : v.pages)
        (void)v.partToSong(part, true);
    for (const BiliVideoInfoEntity_c &item : v.getList())
        (void)item.toSong();
}

void checkVideos(const QList<BiliVideoInfoEntity_c> &videos)
{
    for (const BiliVideoInfoEntity_c &v : videos)
        checkVideo(v);
}

// Feeds `page` the body up to three times; with `endsWhenEmpty`, a page that adds nothing must
// end the reading (the uploads are bounded by their page count instead).
template <typename Page>
void pages(Page page, const QList<BiliVideoInfoEntity_c> &videos, bool endsWhenEmpty)
{
    for (int n = 0; n < 3; ++n) {
        const qsizetype before = videos.size();
        const biliAnswer::PageEnd end = page();
        if (end != biliAnswer::PageEnd::More)
            break;
        require(!endsWhenEmpty || videos.size() > before, "a page that adds nothing ends the reading");
    }
    checkVideos(videos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t kind = fuzzKind(data[0], kinds);
    const char *text = reinterpret_cast<const char *>(data) + 1;
    const ordered_json body = ordered_json::parse(text, text + size - 1, nullptr, false);
    if (body.is_discarded())
        return 0;
    const QString what = QStringLiteral("fuzz");
    switch (kinds[kind]) {
    case 'v':
        if (const auto v = biliAnswer::videoInfo(body, what))
            checkVideo(*v);
        break;
    case 'a':
        (void)biliAnswer::audioInfo(body, what);
        break;
    case 's':
        if (const auto found = biliAnswer::searchResults(body, scheme))
            checkVideos(*found);
        break;
    case 'u':
        (void)biliAnswer::upInfo(body, 7);
        break;
    case 'f': {
        QList<BiliUpFolderEntity_c> folders;
        std::optional<qint64> total;
        for (int n = 0; n < 3; ++n) {
            const qsizetype before = folders.size();
            if (biliAnswer::upFolderPage(body, folders, total) != biliAnswer::PageEnd::More)
                break;
            require(folders.size() > before, "a page that adds nothing ends the reading");
        }
        QSet<std::pair<int, qint64>> seen;
        for (const BiliUpFolderEntity_c &f : folders)
            seen.insert({int(f.type), f.id});
        require(seen.size() == folders.size(), "each folder once");
        break;
    }
    case 'S': {
        QList<BiliVideoInfoEntity_c> videos;
        std::optional<qint64> total;
        pages([&] { return biliAnswer::folderVideosPage(body, QStringLiteral("up"), what, videos, total); }, videos, true);
        break;
    }
    case 'c': {
        QList<BiliVideoInfoEntity_c> videos;
        std::optional<qint64> count;
        pages([&] { return biliAnswer::createdVideosPage(body, videos, count); }, videos, false);
        break;
    }
    case 'F':
        if (const auto folders = biliAnswer::starFolders(body)) {
            const ordered_json *listed = bilijson::member(*bilijson::member(body, "data"), "list");
            require(folders->size() <= qint64(listed && listed->is_array() ? listed->size() : 0), "no more folders than listed");
            require(folders->isEmpty() || folders->size() <= bilijson::integer(*bilijson::member(body, "data"), "count", 0),
                    "no more folders than their count");
        }
        break;
    case 'i':
        (void)biliAnswer::starFolderInfo(body);
        break;
    case 'm': {
        QList<BiliVideoInfoEntity_c> videos;
        (void)biliAnswer::starFolderPage(body, videos);
        checkVideos(videos);
        break;
    }
    }
    return 0;
}

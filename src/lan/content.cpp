/*
 * Turns piece lists and content ids into their wire bytes and back. A content id hashes the very
 * bytes that PieceListBytes writes, so a change to that layout changes the ids and launchers no
 * longer agree on them. The readers take all the fields first and look at the cursor's state
 * afterwards.
 */
#include "lan/content.h"

#include <algorithm>

namespace lan {

using wire::Cursor;
using wire::putInt;

namespace {

void putDigest(std::string& out, const base::Sha256Digest& digest) {
  out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// Reports no failure of its own: bytes that did not come stay zero in the digest, so the caller
// must check the cursor before it uses the result.
base::Sha256Digest readDigest(Cursor& in) {
  base::Sha256Digest digest{};
  auto bytes = in.bytes(digest.size());
  std::copy(bytes.begin(), bytes.end(), digest.begin());
  return digest;
}

}  // namespace

std::string PieceListBytes(const mods::PieceList& list) {
  std::string out;
  putInt(out, list.size, 8);
  putInt(out, list.pieceSize, 4);
  putInt(out, list.digests.size(), 2);
  for (const auto& d : list.digests) putDigest(out, d);
  return out;
}

std::optional<mods::PieceList> ReadPieceList(std::string_view bytes,
                                             std::optional<std::uint64_t> size) {
  if (bytes.size() > kMaxPieceListBytes) return std::nullopt;
  Cursor in(bytes);
  mods::PieceList list;
  list.size = in.integer(8);
  list.pieceSize = static_cast<std::uint32_t>(in.integer(4));
  auto count = in.integer(2);
  // The count is held against the real length before the loop trusts it: two pieces need exactly
  // 14 + 64 = 78 bytes.
  if (!in.ok() || bytes.size() != kPieceListHead + 32 * count) return std::nullopt;
  for (std::uint64_t i = 0; i < count; ++i) list.digests.push_back(readDigest(in));
  if (!in.atEnd() || !mods::FollowsTheRule(list) || (size && list.size != *size))
    return std::nullopt;
  return list;
}

ContentId ContentOf(const mods::PieceList& list, std::uint64_t xxh3) {
  return {list.size, xxh3, base::Sha256::of(PieceListBytes(list))};
}

namespace wire {

void putContent(std::string& out, const ContentId& id) {
  putInt(out, id.size, 8);
  putInt(out, id.xxh3, 8);
  putDigest(out, id.list);
}

std::optional<ContentId> readContent(Cursor& in) {
  ContentId id;
  id.size = in.integer(8);
  id.xxh3 = in.integer(8);
  id.list = readDigest(in);
  if (!in.ok() || id.size > mods::kMaxPiecedSize) return std::nullopt;
  return id;
}

}  // namespace wire

}  // namespace lan

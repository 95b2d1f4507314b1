// libFuzzer target for the string forms of the data structures (what
// ds_*_read reads): each input is read by every kind of container twice,
// as the text itself and as the hexadecimal text of its bytes (so that the
// fuzzer's changes reach the bodies). A text that reads must write a text
// that reads back to the same text. Built with clang (-fsanitize=fuzzer),
// see scripts/fuzz.sh; the ordinary test suite replays its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/Support_Stream.h"
#include "structures/Support_Data_Structures.h"

namespace {

template <class T>
void ReadAndBack(std::string_view text) {
  T container;
  if (!container.Read(text)) return;
  const std::string written = container.Write();
  T again;
  if (!again.Read(written) || again.Write() != written) std::abort();
}

void ReadEveryKind(std::string_view text) {
  ReadAndBack<CDS_Stack>(text);
  ReadAndBack<CDS_Queue>(text);
  ReadAndBack<CDS_List>(text);
  ReadAndBack<CDS_Map>(text);
  ReadAndBack<CDS_Priority>(text);
  ReadAndBack<CDS_Grid>(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadEveryKind(std::string_view(reinterpret_cast<const char*>(data), size));
  ReadEveryKind(CStream(std::vector<std::uint8_t>(data, data + size)).ToHexText());
  return 0;
}

#include "desktop/RowSource.h"

#include "core/Exception.h"
#include "dataset/Messages.h"

namespace selvane::desktop {

std::size_t RowSource::Insert(const Row&) { throw EDatabaseError(msg::kDataSetReadOnly); }
void RowSource::Update(std::size_t, const Row&) { throw EDatabaseError(msg::kDataSetReadOnly); }
void RowSource::Remove(std::size_t) { throw EDatabaseError(msg::kDataSetReadOnly); }

}  // namespace selvane::desktop

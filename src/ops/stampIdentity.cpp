// SPDX-License-Identifier: GPL-3.0-or-later
// Stamping: a file becomes a file of the target model when every identification position of its
// kind holds the target's value. The result depends on the target alone, so stamping a file that
// already belongs to the target leaves it as it was.

#include "ops/boundedBytes.h"
#include "ops/transforms.h"

namespace pm::ops {

void stampIdentity(QByteArray &bytes, FileKind kind, DeviceVariant target)
{
    // HD 300 / HD 400 have no identity in this layout: nothing to write.
    const std::optional<layout::ModelIdentity> id = layout::identity(target);
    BoundedBytes file(bytes, kind);
    if (!id || file.empty())
        return;
    for (const layout::IdPosition &p : layout::identificationPositions(kind))
        file.write(p.pos, layout::identityValue(*id, p.field));
}

} // namespace pm::ops

// Anchor of the core library: the layers below are linked in through its interface.
namespace pm {
const char *coreVersion() { return PATCHMORPH_VERSION; }
}

#pragma once
// The subcommands of patchmorph-cli. Each takes the arguments after its name and returns the
// process exit status: 0 all handled, 1 some file failed, 2 usage error.

#include <QStringList>

namespace pm::cli {

int runInfo(const QStringList &args);
int runConvert(const QStringList &args);
int runEdit(const QStringList &args);
int runTranslate(const QStringList &args);

} // namespace pm::cli

#pragma once

// The benchmarks' own arguments: "--help" or "-h" prints how to call one and ends, and an option
// it does not know is refused with the same lines, never taken for a folder or a file to fill.

#include <QString>
#include <QStringList>

#include <cstdio>

namespace bench {

inline bool WantsHelp(const QStringList &args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

inline bool IsOption(const QString &arg) { return arg.startsWith(u'-'); }

// The usage: asked for, on standard output with exit code 0; after arguments that do not fit,
// on the error output with 2.
inline int Usage(const char *usage, bool asked)
{
    std::fprintf(asked ? stdout : stderr, "usage: %s\n", usage);
    return asked ? 0 : 2;
}

// For a benchmark whose only argument is an optional folder: -1 when it may run, else the exit code.
inline int CheckFolderArgument(const QStringList &args, const char *usage)
{
    if (WantsHelp(args))
        return Usage(usage, true);
    if (args.size() > 1 || (args.size() == 1 && IsOption(args.first())))
        return Usage(usage, false);
    return -1;
}

} // namespace bench

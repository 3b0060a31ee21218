#!/usr/bin/env python3
"""Builds the .deb with CPack, unpacks it with dpkg -x into a temporary root and checks that the
program, its desktop entry, AppStream file, icons and Debian documents are where they belong, that
the program is stripped and searches no folder of its own for libraries, that the package depends
on the packages of every shared library the program needs, and that lintian finds no error."""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
RUNTIME_ONLY = ("qt6-qpa-plugins", "xdg-utils")  # loaded or started at run time, not linked

failures = []


def check(condition, message):
    print(("PASS " if condition else "FAIL ") + message)
    if not condition:
        failures.append(message)


def run(*command, cwd=None):
    return subprocess.run(command, cwd=cwd, check=True, capture_output=True, text=True).stdout


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", header[16:24])


def needed_libraries(binary):
    lines = run("objdump", "-p", binary).splitlines()
    return [line.split()[1] for line in lines if line.split()[:1] == ["NEEDED"]]


def library_search_paths(binary):
    lines = run("objdump", "-p", binary).splitlines()
    return [line.split()[1] for line in lines if line.split()[:1] in (["RPATH"], ["RUNPATH"])]


def symbol_sections(binary):
    """The sections a strip removes: the symbol table and the debugging information."""
    lines = run("readelf", "-S", "--wide", binary).splitlines()
    names = [part for line in lines for part in line.replace("]", "] ").split() if part.startswith(".")]
    return [name for name in names if name == ".symtab" or name.startswith(".debug")]


def lintian_errors(package):
    result = subprocess.run(["lintian", "--no-tag-display-limit", package], capture_output=True, text=True)
    return [line for line in result.stdout.splitlines() if line.startswith("E: ")]


def owning_package(library):
    """The package that holds this machine's copy of the library, found through the linker cache."""
    for line in run("ldconfig", "-p").splitlines():
        parts = line.strip().split(" => ")
        if len(parts) == 2 and parts[0].split(" ")[0] == library:
            real = os.path.realpath(parts[1])
            for path in (parts[1], real, "/usr" + parts[1], "/usr" + real):
                result = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True)
                if result.returncode == 0:
                    return result.stdout.split(":")[0]
    return None


def depends_names(field):
    return {alternative.strip().split(" ")[0] for part in field.split(",") for alternative in part.split("|")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--cpack", required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        run(args.cpack, "-G", "DEB", "-B", scratch, "--config", os.path.join(args.build_dir, "CPackConfig.cmake"))
        packages = [name for name in os.listdir(scratch) if name.endswith(".deb")]
        if len(packages) != 1:
            print(f"FAIL expected one .deb, found {packages}")
            return 1
        package = os.path.join(scratch, packages[0])
        root = os.path.join(scratch, "root")
        run("dpkg", "-x", package, root)

        program = os.path.join(root, "usr/bin/tovrin")
        check(os.access(program, os.X_OK), "usr/bin/tovrin is an executable")
        if os.access(program, os.X_OK):
            check(not symbol_sections(program), f"usr/bin/tovrin is stripped (found {symbol_sections(program)})")
            check(not library_search_paths(program),
                  f"usr/bin/tovrin has no RPATH or RUNPATH (found {library_search_paths(program)})")
        for place in ("usr/share/applications/tovrin.desktop", "usr/share/metainfo/tovrin.metainfo.xml",
                      "usr/share/icons/hicolor/scalable/apps/tovrin.svg", "usr/share/doc/tovrin/copyright",
                      "usr/share/doc/tovrin/changelog.gz"):
            check(os.path.isfile(os.path.join(root, place)), f"{place} is installed")
        for size in ICON_SIZES:
            icon = os.path.join(root, f"usr/share/icons/hicolor/{size}x{size}/apps/tovrin.png")
            found = png_size(icon) if os.path.isfile(icon) else None
            check(found == (size, size), f"{size}x{size} icon is a {size} px PNG (found {found})")

        desktop = subprocess.run(["desktop-file-validate", os.path.join(root, "usr/share/applications/tovrin.desktop")],
                                 capture_output=True, text=True)
        check(desktop.returncode == 0 and not desktop.stdout.strip(),
              "installed desktop entry validates " + desktop.stdout.strip())

        depends = depends_names(run("dpkg-deb", "-f", package, "Depends"))
        for name in RUNTIME_ONLY:
            check(name in depends, f"Depends names {name}")
        if os.access(program, os.X_OK):
            for library in needed_libraries(program):
                owner = owning_package(library)
                check(owner is not None and owner in depends, f"Depends covers {library} (package {owner})")

        errors = lintian_errors(package)
        check(not errors, "lintian reports no errors " + " ".join(errors))

    print(f"{'FAILED' if failures else 'OK'}: {len(failures)} problem(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

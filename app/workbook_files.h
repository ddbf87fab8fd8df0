#pragma once
// The workbench's dealings with workbook files beyond the workbook API: an
// open that remembers how the file was encrypted, so that the copy is saved
// as protected as the original, and what a failure to open or to save a
// workbook means to the teacher. The library's exceptions keep their own
// messages; the texts here say what happened to the file and what to do.

#include <QString>
#include <exception>
#include <optional>

namespace dedodiv {
class TExcelFile;
}

// Opens `fileName` into `workbook`. With `keepEncryption`, a workbook
// encrypted with the formats' default password (which opens without
// asking) keeps that password for its saves, so its copy is encrypted
// again, and a workbook that is not encrypted is saved in clear. A failure
// the teacher can mend (a password, a damaged file, a file that is no
// workbook) is raised as EWorkbenchError with the teacher's text; any
// other failure passes as it is. The teacher's texts are in Japanese with
// `japanese`, else in English.
void OpenWorkbook(dedodiv::TExcelFile& workbook, const QString& fileName, bool keepEncryption = false,
                  bool japanese = false);

// Saves `workbook` as `copyName`; a failure to write the file is raised as
// EWorkbenchError naming the copy and its folder (in Japanese with
// `japanese`); any other failure passes as it is.
void SaveWorkbook(dedodiv::TExcelFile& workbook, const QString& copyName, bool japanese = false);

// The teacher's text for a failure to open the workbook `fileName`: what
// happened and what to do; nothing for a failure the teacher cannot mend.
std::optional<QString> OpenFailureText(const std::exception& e, const QString& fileName, bool japanese = false);

// The teacher's text for a workbook chosen earlier that is no longer there,
// met while answers are read from it: it is chosen again.
QString MissingWorkbookText(const QString& fileName, bool japanese);

// The same met by the write-back: the replies belong to the answers read
// from it, so it is put back where it was (choosing it again would read its
// answers again and drop the replies).
QString MovedWorkbookText(const QString& fileName, bool japanese);

// The teacher's text for a failure to write the copy `copyName`.
std::optional<QString> SaveFailureText(const std::exception& e, const QString& copyName, bool japanese = false);

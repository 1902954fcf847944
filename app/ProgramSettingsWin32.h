// The program's own per-user values below its registry root
// ("Software\\vomel\\tequo2" under HKEY_CURRENT_USER):
//
//   "LicenseAccepted"  REG_DWORD 1   the user accepted the user agreement;
//                                    written when the user accepts it, and
//                                    what an installation (or a test) sets
//                                    to start without the agreement dialog
//   "Tablet"           REG_DWORD 0   start without the pen tablet (any
//                                    other value, or none: with it)
//   "WebSite"          REG_SZ        the site of the program's web page,
//                                    taken only when it is a plain https
//                                    address (WebPage.h)
//   "ModelFile"        REG_SZ        the model file (.tqm) that a new model
//                                    layer loads: the user's last choice
//                                    when adding a model layer; read back
//                                    layers load it too (a document never
//                                    names the file)
//
// A value is taken only when its type and size fit; anything else counts
// as missing.
#pragma once

#include "core/text/TQString.h"

// The program's registry root below HKEY_CURRENT_USER.
extern const char kProgramRegistryRoot[];

bool IsAgreementAccepted(const char* root);
// False when the value cannot be written.
bool RecordAgreementAccepted(const char* root);

bool IsTabletEnabled(const char* root);

// The stored text of "WebSite" (empty when missing, not a string or longer
// than 259 bytes).
TQString ReadWebSiteSetting(const char* root);

// The stored "ModelFile" (empty when missing, not a string or longer than
// 259 bytes), and the user's choice stored; false when it cannot be written
// or is 260 bytes or longer.
TQString ReadModelFileSetting(const char* root);
bool WriteModelFileSetting(const char* root, const char* path);

// Reading a file into a document and writing a document to a file through
// one loader or saver, with nothing else of the program: no window is
// touched, no list remembered, no message shown. The main window's
// LoadDocument and SaveDocument wrap them (palettes off, recent lists,
// warnings); a batch run calls them on its worker.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

class DocumentWindow;
class FileImageLoader;
class FileImageSaver;
class ShellServices;

// Called with the new document before it reads (background and detached
// flags, the interface thread); may be null.
typedef void (*DocumentSetUp)(DocumentWindow* document, void* context);

// Opens the file with the loader (quiet: the loader asks nothing), reads it
// into a new document object made with the instance and shell (null: the
// program's) and closes the loader. The document's file path is the full
// path. Null with *error: 3 not readable, -1 cancelled in the loader's own
// dialog, or the document's code (2 memory, 9 size, 15 ...). A file read
// whole that failed its own check (the loader's close said so) comes back
// with *intact false; with intact null it is refused (3).
DocumentWindow* ReadDocumentFile(FileImageLoader* loader, const char* path, bool quiet, HINSTANCE instance,
                                 ShellServices* shell, DocumentSetUp setUp, void* context, int32_t* error,
                                 bool* intact = nullptr);

// Writes the whole document with the saver (the options text of the
// document's current file, Prepare, the layers, Finish): 0 written, -1
// cancelled in the saver's own dialog, 4 not written (the target is then
// as it was).
int32_t WriteDocumentFile(FileImageSaver* saver, DocumentWindow* document, const char* path);

// The program's run from start to end (see ProgramWin32.h).
#include "app/ProgramWin32.h"

#include <new>

#include "app/LicenseAgreementDialogWin32.h"
#include "app/MainWindow.h"
#include "app/ProgramServicesWin32.h"
#include "app/ProgramSettingsWin32.h"
#include "core/TQLog.h"
#include "core/TQTimer.h"
#include "core/io/TQWin32File.h"
#include "resources/resource.h"

// Runs the program from the instance check to the exit code. RunProgram claims the mutex before it
// starts the other services, then asks for the agreement, creates the main window and runs its
// message loop. The early returns call Shutdown themselves, and the destructor of the local
// ProgramServices object repeats it without effect on services already stopped. EnsurePluginList
// supplies a missing plug-in list before the main window object is made.
void EnsurePluginList(const char* programFolder)
{
    TQString folder = TQString::ConcatText(TQString(programFolder), "plugin\\");
    TQString list = TQString::ConcatText(folder, "plugin.ini");
    TQString fallback = TQString::ConcatText(folder, "plugin_x32.ini");
    if (!list.NullTerminate() || !fallback.NullTerminate()) return;
    // Anything of that name, even a folder, ends the function here, so an existing list is not
    // overwritten.
    if (GetFileAttributesA(list.GetData()) != INVALID_FILE_ATTRIBUTES) return;
    const DWORD attributes = GetFileAttributesA(fallback.GetData());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    CopyFileToPath(list.GetData(), fallback.GetData());
}

int32_t RunProgram(HINSTANCE instance, int32_t showCommand)
{
    InitHighResolutionCounter();

    ProgramServices services(GetSystemCalls());
    bool alreadyRunning = false;
    if (!services.ClaimInstance(kMainWindowClass, &alreadyRunning)) {
        if (alreadyRunning) {
            char argument[260];
            const bool hasArgument = GetCommandLineArgument(argument);
            // Without an argument the null path makes this call only bring the running window
            // forward.
            HandOverToRunningInstance(kMainWindowClass, hasArgument ? argument : nullptr);
        }
        services.Shutdown();
        return kExitHandedOver;
    }

    services.StartGdiplus();
    if (!services.StartNetwork()) {
        services.Shutdown();
        return kExitStartFailed;
    }
    if (ConfirmAgreement(instance, kProgramRegistryRoot) == 0) {
        services.Shutdown();
        return kExitDeclined;
    }
    TQString folder = QueryPath(GetModuleDirectory);
    if (folder.NullTerminate() && folder.GetData()) EnsurePluginList(folder.GetData());

    MainWindow* main = new (std::nothrow) MainWindow(instance);
    if (!main) {
        services.Shutdown();
        return kExitStartFailed;
    }
    SetMainWindow(main);
    TQWin32MainWindow = main;
    main->registryKey = kProgramRegistryRoot;

    // Stands when CreateAndShow fails; otherwise the message loop's result replaces it.
    int32_t exitCode = kExitDeclined;
    {
        // The inner block ends the life of info before the window object is deleted.
        TQWin32MDIWindowCreateInfo info;
        info.className.Assign(kMainWindowClass);
        info.title.Assign(kMainWindowTitle);
        info.text = "てくお２";
        info.showCommand = showCommand;
        info.frameMenuResource = MAKEINTRESOURCEA(IDR_MENU_FRAME);
        info.documentMenuResource = MAKEINTRESOURCEA(IDR_MENU_DOCUMENT);
        info.icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TEQUO2));
        // LR_SHARED leaves the icon to the system, so nothing here destroys it.
        info.smallIcon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(IDI_TEQUO2), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR | LR_SHARED));
        // The document windows show the program's icon too.
        info.documentIcon = info.icon;
        info.documentSmallIcon = info.smallIcon;
        if (main->CreateAndShow(&info)) exitCode = main->RunMessageLoop(false);
    }

    // The window may still exist when its creation failed half-way.
    if (main->handle && IsWindow(main->handle)) DestroyWindow(main->handle);
    // Both pointers are reset before the delete, so that neither is left pointing at the freed
    // object.
    TQWin32MainWindow = nullptr;
    SetMainWindow(nullptr);
    delete main;
    services.Shutdown();
    return exitCode;
}

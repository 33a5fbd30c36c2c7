#pragma once

#include <cstdint>

class QObject;

namespace korvale::platform::ui {

/// Result codes of the in-process server entry points (HRESULT values).
using HResult = std::int32_t;
inline constexpr HResult hrOk = 0;
inline constexpr HResult hrFalse = 1;
inline constexpr HResult hrNoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult hrPointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult hrFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult hrClassNotAvailable = static_cast<HResult>(0x80040111u);
inline constexpr HResult hrSelfRegClass = static_cast<HResult>(0x80040201u);

/// The object a control library's DllGetClassObject hands out: it creates instances of one class.
/// Hosts and libraries share it as a binary interface, so its layout changes only with its id.
class ClassFactory {
public:
    /// The interface identifier a host asks DllGetClassObject for.
    static constexpr const char* interfaceId = "{Korvale.ClassFactory.1}";

    /// A new instance owned by parent (a QWidget for controls), or nullptr.
    virtual QObject* createInstance(QObject* parent) = 0;
    /// Keeps the library's server locked (loaded) while the count is above zero.
    virtual void lockServer(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

/// Signatures of the four exports of a control library.
using DllRegisterServerFunction = HResult (*)();
using DllUnregisterServerFunction = HResult (*)();
using DllGetClassObjectFunction = HResult (*)(const char* classId, const char* interfaceId, void** object);
using DllCanUnloadNowFunction = HResult (*)();

} // namespace korvale::platform::ui

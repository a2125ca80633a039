/*
 * Keeps one non-owning pointer per service interface; getters return nullptr until an
 * implementation is set, and nothing here locks or deletes.
 */
#include "framework/cServices.h"

namespace
{

// Each interface type instantiates its own static pointer.
template <class I> I*& Slot()
{
    static I* impl = nullptr;
    return impl;
}

template <class I> void Release(I* impl)
{
    // Releasing A after B has been set leaves B in place.
    if (Slot<I>() == impl)
        Slot<I>() = nullptr;
}

} // namespace

IActionHub* actionHub()
{
    return Slot<IActionHub>();
}
void setActionHub(IActionHub* impl)
{
    Slot<IActionHub>() = impl;
}
void releaseActionHub(IActionHub* impl)
{
    Release(impl);
}

IReportService* reportService()
{
    return Slot<IReportService>();
}
void setReportService(IReportService* impl)
{
    Slot<IReportService>() = impl;
}
void releaseReportService(IReportService* impl)
{
    Release(impl);
}

ISessionAdmin* sessionAdmin()
{
    return Slot<ISessionAdmin>();
}
void setSessionAdmin(ISessionAdmin* impl)
{
    Slot<ISessionAdmin>() = impl;
}
void releaseSessionAdmin(ISessionAdmin* impl)
{
    Release(impl);
}

// Empties the slots whoever set them, unlike the release functions.
void clearServices()
{
    Slot<IActionHub>() = nullptr;
    Slot<IReportService>() = nullptr;
    Slot<ISessionAdmin>() = nullptr;
}

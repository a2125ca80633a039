/*
 * Builds the one shared environment on first call, its functions empty until assigned.
 */
#include "admin/AdminEnvironment.h"

TAdminEnvironment& adminEnvironment()
{
    static TAdminEnvironment environment;
    return environment;
}

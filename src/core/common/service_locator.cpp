/*
 * Holds the one registry of the process, built on the first call.
 */
#include "service_locator.h"

ServiceLocator &locator()
{
    static ServiceLocator instance;
    return instance;
}

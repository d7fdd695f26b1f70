/*
 * Exports marked symbols where MOXVALE_BUILDING is defined, and imports them elsewhere.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(MOXVALE_BUILDING)
#define MOXVALE_EXPORT Q_DECL_EXPORT
#else
#define MOXVALE_EXPORT Q_DECL_IMPORT
#endif

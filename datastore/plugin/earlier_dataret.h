#pragma once
// The control under the class name that earlier builds saved in forms, so that Designer, which
// checks the class of what a factory makes, opens such forms with the control and no warning.
// Only the plugin knows it; built with MOXVALE_EARLIER_CLASS, which keeps dataret.h from
// declaring moxvale::DataRet as the name of the control itself.

#include "datastore/dataret.h"

namespace moxvale {

class DataRet : public ::DataRet {
    Q_OBJECT
public:
    using ::DataRet::DataRet;
};

} // namespace moxvale

#include "browser/CdpTransport.h"

// The signals of the transport interface live with its meta-object, generated for this file.

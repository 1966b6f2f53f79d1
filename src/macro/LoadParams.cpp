#include "macro/LoadParams.h"

#include "loadfile/LoadDocument.h"

#include <algorithm>

namespace qv {

LoadParamsRec NewLoadParams(const LoadDocument& load) {
    LoadParamsRec params;
    params.headerLastCol = load.header().LastCol();
    params.mainLastRow = load.main().LastRow();
    params.mainLastCol = load.main().LastCol();
    params.footerLastCol = load.footer().LastCol();
    return params;
}

void LimitToUsedArea(LoadParamsRec& params, const LoadDocument& load) {
    params.headerLastCol = std::min(params.headerLastCol, load.header().LastCol());
    params.mainLastCol = std::min(params.mainLastCol, load.main().LastCol());
    params.mainLastRow = std::min(params.mainLastRow, load.main().LastRow());
    params.footerLastCol = std::min(params.footerLastCol, load.footer().LastCol());
}

} // namespace qv

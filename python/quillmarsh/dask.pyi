from typing import Any, Dict, List, Optional, Sequence, Union

import dask.bag

from ._grep import _Pattern

def grep(
    urlpath: Union[str, List[str]],
    patterns: Union[_Pattern, Sequence[_Pattern]],
    *,
    fixed_strings: bool = ...,
    ignore_case: bool = ...,
    word: bool = ...,
    invert: bool = ...,
    before: int = ...,
    after: int = ...,
    max_count: Optional[int] = ...,
    storage_options: Optional[Dict[str, Any]] = ...,
    group_size: int = ...,
) -> dask.bag.Bag: ...

GROUP_SIZE: int

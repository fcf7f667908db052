# cmake -DDIR=<folder> -P fresh_dir.cmake: makes <folder> exist and empty.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})

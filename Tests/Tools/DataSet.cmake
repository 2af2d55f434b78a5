# The data-set samples and the fuzz seeds compiled from them.
if(TARGET Tools_OrvtoolDataSetTest)
  target_compile_definitions(Tools_OrvtoolDataSetTest PRIVATE
    ORV_DATASET_SAMPLES="${CMAKE_CURRENT_LIST_DIR}/DataSets"
    ORV_DATASET_SEEDS="${CMAKE_CURRENT_LIST_DIR}/../Fuzz/corpus/DataSetLoad")
endif()
